/*
 * Turns each frame's power spectrum into one signed value per fingerprint bit, by comparing
 * neighbouring band energies and then subtracting the previous frame's result. Init prepares the
 * band layout for the frame size, and ComputeDifferences relies on it. previousSums_ carries state
 * between frames, so Init, Flush and Close all clear it through Reset.
 */
#include "fingerprint/stages/band_energy_fingerprinter.h"

#include <ace/Guard_T.h>

#include "runtime/platform/allocation.h"

namespace sonvik {

CBandEnergyFingerprinter::CBandEnergyFingerprinter(uint32_t configuration, int32_t weakBitCount,
                                                   uint8_t randomMode)
    : CFingerprinter(configuration, weakBitCount, randomMode) {
  // A constructor cannot return Init's result; CreateFingerprinter detects failure by a frame size
  // of 0 instead.
  Init(configuration);
}

CBandEnergyFingerprinter::~CBandEnergyFingerprinter() = default;

int32_t CBandEnergyFingerprinter::Init(uint32_t configuration) {
  ACE_Guard<ACE_Token> guard(GetLock());
  Reset();
  const int32_t result = CFingerprinter::Init(configuration);
  if (result == kStageOk) {
    layout_.Build(GetFrameSize());
    SetBinsUsed(layout_.GetFirstBin(), layout_.GetEndBin());
  }
  return result;
}

void CBandEnergyFingerprinter::Reset() {
  CFingerprinter::Reset();
  previousSums_.fill(0.0f);
}

int32_t CBandEnergyFingerprinter::Flush() {
  ACE_Guard<ACE_Token> guard(GetLock());
  Reset();
  // Own state is cleared before the flush travels on, all under the lock.
  next_->Flush();
  return kStageOk;
}

int32_t CBandEnergyFingerprinter::Close() {
  ACE_Guard<ACE_Token> guard(GetLock());
  Reset();
  state_ = kStageClosed;
  return kStageOk;
}

// Bit k uses the six bands from 2k on, so neighbouring bits share four. Energies 4, 3, 2, 1, 1, 1
// give 9 - 3 = 6; if the previous sum was 2, the difference is 4. After a Reset the previous sum
// is 0, so the first difference is the sum itself.
void CBandEnergyFingerprinter::ComputeDifferences() {
  std::array<float, CBandLayout::kBandsSummed> energy;
  layout_.Sum(GetPower(), energy.data());
  auto& d = GetDifferences();
  for (int k = 0; k < kSubFingerprintBits; ++k) {
    const float* e = energy.data() + 2 * k;
    // The arithmetic runs in double and is rounded to float when stored; reordering the terms can
    // change the last bits.
    const double sum = static_cast<double>(e[0]) + e[2] + e[1] - e[3] - e[4] - e[5];
    d[k] = static_cast<float>(sum - previousSums_[k]);
    previousSums_[k] = static_cast<float>(sum);
  }
}

CFingerprinter* CreateFingerprinter(uint32_t configuration, int32_t weakBitCount,
                                    uint8_t randomMode) {
  CFingerprinter* fingerprinter =
      NewOrNull<CBandEnergyFingerprinter>(configuration, weakBitCount, randomMode);
  if (fingerprinter != nullptr && fingerprinter->GetFrameSize() == 0) {
    delete fingerprinter;
    return nullptr;
  }
  return fingerprinter;
}

void DestroyFingerprinter(CFingerprinter** holder) {
  // Accepts a null holder as well as a holder of null, since deleting null does nothing; a
  // repeated call therefore has no effect.
  if (holder == nullptr) return;
  delete *holder;
  *holder = nullptr;
}

}  // namespace sonvik
