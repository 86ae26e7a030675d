#include "fingerprint/stages/band_energy_fingerprinter.h"

#include <ace/Guard_T.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>

#include "runtime/platform/allocation.h"

namespace sonvik {
namespace {

constexpr int kBands = CBandEnergyFingerprinter::kBandEdges - 1;
constexpr double kLowestEdgeHz = 200.0;
constexpr double kBandSpan = 10.5;  // 2100 Hz / 200 Hz
constexpr int kSubBinsPerBin = 4;
// Difference k spans bands 2k to 2k+5, so bands 68 and 69 never enter one.
constexpr int kBandsUsed = 2 * (kSubFingerprintBits - 1) + 6;
constexpr int kSideBySide = 4;
constexpr int kGroups = kBandsUsed / kSideBySide;
// Groups of four bands summed together, so that the additions of one overlap those of the others.
constexpr int kGroupsTogether = 4;

// The bin whose power sub-bin i takes: the nearest, i / 4 rounded half up.
constexpr int32_t BinOfSubBin(int32_t i) {
  return (i + kSubBinsPerBin / 2) / kSubBinsPerBin;
}

// Adds the next four sub-bins of each of the four bands that start at `starts` to their lanes of
// `sum`, one sub-bin per band at a time.
inline __m128 AddFourSubBins(__m128 sum, const float* subBins, const int32_t* starts, int32_t t) {
  __m128 r0 = _mm_loadu_ps(subBins + starts[0] + t);
  __m128 r1 = _mm_loadu_ps(subBins + starts[1] + t);
  __m128 r2 = _mm_loadu_ps(subBins + starts[2] + t);
  __m128 r3 = _mm_loadu_ps(subBins + starts[3] + t);
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  sum = _mm_add_ps(sum, r0);
  sum = _mm_add_ps(sum, r1);
  sum = _mm_add_ps(sum, r2);
  return _mm_add_ps(sum, r3);
}
static_assert(kBandsUsed % kSideBySide == 0);

}  // namespace

CBandEnergyFingerprinter::CBandEnergyFingerprinter(uint32_t configuration, int32_t weakBitCount,
                                                   uint8_t randomMode)
    : CFingerprinter(configuration, weakBitCount, randomMode) {
  Init(configuration);
}

CBandEnergyFingerprinter::~CBandEnergyFingerprinter() = default;

int32_t CBandEnergyFingerprinter::Init(uint32_t configuration) {
  ACE_Guard<ACE_Token> guard(GetLock());
  Reset();
  const int32_t result = CFingerprinter::Init(configuration);
  if (result == kStageOk) {
    BuildBandStarts();
    SetBinsUsed(BinOfSubBin(bandStarts_[0]), BinOfSubBin(bandStarts_[kBandsUsed] - 1) + 1);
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
  next_->Flush();
  return kStageOk;
}

int32_t CBandEnergyFingerprinter::Close() {
  ACE_Guard<ACE_Token> guard(GetLock());
  Reset();
  state_ = kStageClosed;
  return kStageOk;
}

void CBandEnergyFingerprinter::BuildBandStarts() {
  const int32_t n = GetFrameSize();
  const double ratio = std::pow(kBandSpan, 1.0 / kBands);
  const double subBinHz = static_cast<float>(kFingerprintSampleRate) / (kSubBinsPerBin * n);
  const int32_t lastSubBin = kSubBinsPerBin / 2 * n;
  double edge = kLowestEdgeHz;
  int32_t i = 0;
  for (int k = 0; k < kBandEdges; ++k) {
    if (k > 0) edge *= ratio;
    while (i < lastSubBin && subBinHz * i < edge) ++i;
    bandStarts_[k] = i;
  }
}

void CBandEnergyFingerprinter::SpreadOverSubBins(const float* power) {
  // Sub-bins 4m - 2 to 4m + 1 take the power of bin m. Sub-bin i is kept at place
  // i - (the first band's start) + the pad.
  const int32_t first = bandStarts_[0];
  const int32_t end = bandStarts_[kBandsUsed];
  const int32_t firstBin = BinOfSubBin(first);
  const int32_t lastBin = BinOfSubBin(end - 1);
  const int32_t offset = static_cast<int32_t>(kSubBinPad) - first - kSubBinsPerBin / 2;
  for (int32_t m = firstBin; m <= lastBin; ++m) {
    _mm_storeu_ps(subBinPower_.data() + (offset + kSubBinsPerBin * m), _mm_set1_ps(power[m]));
  }
}

void CBandEnergyFingerprinter::SumBands(float* energy) const {
  // Four bands side by side, one per lane, each summed from 0 in the order of its sub-bins: their
  // common length four sub-bins at a time, then each band's rest alone.
  const float* subBins = subBinPower_.data();
  int32_t start[kBandsUsed + 1];  // places in subBinPower_
  for (int b = 0; b <= kBandsUsed; ++b) {
    start[b] = bandStarts_[b] - bandStarts_[0] + static_cast<int32_t>(kSubBinPad);
  }
  for (int g0 = 0; g0 < kGroups; g0 += kGroupsTogether) {
    int32_t blocks[kGroupsTogether] = {};
    int32_t mostBlocks = 0;
    for (int q = 0; q < kGroupsTogether && g0 + q < kGroups; ++q) {
      const int32_t* s = start + kSideBySide * (g0 + q);
      int32_t common = s[1] - s[0];
      for (int lane = 1; lane < kSideBySide; ++lane) {
        common = std::min(common, s[lane + 1] - s[lane]);
      }
      blocks[q] = common / kSideBySide;
      mostBlocks = std::max(mostBlocks, blocks[q]);
    }
    const int32_t* s = start + kSideBySide * g0;
    __m128 sum0 = _mm_setzero_ps(), sum1 = sum0, sum2 = sum0, sum3 = sum0;
    for (int32_t block = 0; block < mostBlocks; ++block) {
      const int32_t t = kSideBySide * block;
      if (block < blocks[0]) sum0 = AddFourSubBins(sum0, subBins, s, t);
      if (block < blocks[1]) sum1 = AddFourSubBins(sum1, subBins, s + 4, t);
      if (block < blocks[2]) sum2 = AddFourSubBins(sum2, subBins, s + 8, t);
      if (block < blocks[3]) sum3 = AddFourSubBins(sum3, subBins, s + 12, t);
    }
    const __m128 sums[kGroupsTogether] = {sum0, sum1, sum2, sum3};
    for (int q = 0; q < kGroupsTogether && g0 + q < kGroups; ++q) {
      const int b0 = kSideBySide * (g0 + q);
      _mm_storeu_ps(energy + b0, sums[q]);
      for (int lane = 0; lane < kSideBySide; ++lane) {
        float e = energy[b0 + lane];
        for (int32_t i = start[b0 + lane] + kSideBySide * blocks[q]; i < start[b0 + lane + 1];
             ++i) {
          e += subBins[i];
        }
        energy[b0 + lane] = e;
      }
    }
  }
}

void CBandEnergyFingerprinter::ComputeDifferences() {
  SpreadOverSubBins(GetPower());
  std::array<float, kBandsUsed> energy;
  SumBands(energy.data());
  auto& d = GetDifferences();
  for (int k = 0; k < kSubFingerprintBits; ++k) {
    const float* e = energy.data() + 2 * k;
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
  if (holder == nullptr) return;
  delete *holder;
  *holder = nullptr;
}

}  // namespace sonvik
