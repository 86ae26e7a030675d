/*
 * Cuts a sample stream into overlapping frames and turns them into 32-bit words with weak-bit
 * masks. Process pushes samples into a ring until a frame is due; ProcessFrame then windows the
 * ring, transforms it, tests for silence and passes a record on. Init has to succeed on a closed
 * stage before Process accepts samples. The ring, its write index and needed_ persist between
 * calls, so where frames fall does not depend on how the stream is split into chunks.
 */
#include "fingerprint/stages/fingerprinter.h"

#include <ace/Guard_T.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>
#include <new>

#include "fingerprint/records/fingerprint_parameters.h"
#include "fingerprint/stages/frame_kernels.h"
#include "runtime/log/log.h"
#include "runtime/platform/allocation.h"

namespace sonvik {
namespace {

// Congruential generators, modulo 2^32.
constexpr uint32_t kSeedMultiplier = 2147001325u;
constexpr uint32_t kSeedIncrement = 715136305u;
constexpr uint32_t kRandomMultiplier = 1664525u;
constexpr uint32_t kRandomIncrement = 1013904223u;

constexpr std::array<uint32_t, 32> kInitialXorTable = {
    0x48CF0057, 0x781F152F, 0x10957EE4, 0xFD0384BD, 0x9531D5EC, 0x6C6A402D, 0x83F89404, 0x557DD81C,
    0x6ED2F778, 0x39D7D9BE, 0x946E3926, 0xC2A74802, 0x87A27CDE, 0xA3F98B6D, 0x3585928E, 0x613BC6D7,
    0xC88839F5, 0xAE4BE83B, 0x760A5489, 0x915D38F5, 0xCB5163A5, 0x0F269727, 0x9A55A0DE, 0x0CDE6A94,
    0x6A5601C1, 0x4E1464AF, 0xDFD686E6, 0x03D7A999, 0xC4986592, 0xF8894B3F, 0xFD760D83, 0xC9F2D701};
constexpr uint32_t kXorTableMask = 31;

// Random words made by the XOR-table generator in this process, for the log.
std::atomic<int32_t> xorTableWords{0};

// The band whose energy decides silence, in Hz.
constexpr double kSilenceLowHz = 200.0;
constexpr double kSilenceHighHz = 2100.0;
// Bins summed between two looks at whether the sum already passed the threshold.
constexpr int kSilenceBlock = 8;

uint32_t ClockSeconds() {
  return static_cast<uint32_t>(std::time(nullptr));
}

// n & (n - 1) clears the lowest set bit: 8 & 7 is 0, but 12 & 11 leaves 8. Zero would pass that
// test, hence the separate check.
bool IsPowerOfTwo(uint32_t n) {
  return n != 0 && (n & (n - 1)) == 0;
}

}  // namespace

CFingerprinter::CFingerprinter(uint32_t configuration, int32_t weakBitCount, uint8_t randomMode)
    : configuration_(configuration),
      weakBitCount_(weakBitCount),
      randomMode_(randomMode),
      xorTable_(kInitialXorTable) {
  randomState_ = ClockSeconds() * kSeedMultiplier + kSeedIncrement;
  if (randomMode_ != kRandomXorTable) {
    randomKey_ = ClockSeconds() * kRandomMultiplier + kRandomIncrement;
  }
}

CFingerprinter::~CFingerprinter() = default;

int32_t CFingerprinter::Open() {
  ACE_Guard<ACE_Token> guard(lock_);
  return CFilterStage::Open();
}

int32_t CFingerprinter::SetWeakBitCount(int32_t count) {
  ACE_Guard<ACE_Token> guard(lock_);
  if (state_ != kStageClosed) return kStageWrongState;
  weakBitCount_ = count;
  return kStageOk;
}

void CFingerprinter::ReleaseBuffers() {
  ring_ = {};
  frame_ = {};
  window_ = {};
  power_ = {};
  fft_.reset();
  frameSize_ = 0;
  hop_ = 0;
  silenceFirst_ = silenceEnd_ = powerFirst_ = powerEnd_ = 0;
}

int32_t CFingerprinter::Init(uint32_t configuration) {
  ACE_Guard<ACE_Token> guard(lock_);
  if (state_ != kStageClosed) return kStageWrongState;
  const FingerprintConfiguration entry = GetFingerprintConfiguration(configuration);
  // Feed wraps its index with the mask N - 1, which needs a power of two. A hop of 0 would keep
  // Process looping without consuming samples, and a hop above N would let one Feed wrap more than
  // once.
  if (!IsPowerOfTwo(entry.frameSize) || entry.hop == 0 || entry.hop > entry.frameSize) {
    return kStageBadArgument;
  }
  configuration_ = configuration;
  ReleaseBuffers();
  const uint32_t n = entry.frameSize;
  if (AllocationShouldFail()) return kStageOutOfMemory;
  try {
    ring_.assign(n, 0.0f);
    frame_.assign(n, 0.0f);
    window_.resize(n);
    power_.assign(n / 2 + 1, 0.0f);
    fft_ = std::make_unique<CFft>(static_cast<int32_t>(n));
  } catch (const std::bad_alloc&) {
    ReleaseBuffers();
    return kStageOutOfMemory;
  }
  // CFft reports a failed set-up only through IsValid, not by throwing, so the catch above does
  // not cover it.
  if (!fft_->IsValid()) {
    ReleaseBuffers();
    return kStageOutOfMemory;
  }
  // A Hann window of N + 2 points without its two zero ends.
  const double pi = std::acos(-1.0);
  // Symmetric, and never 0 at the ends: N = 4 gives about 0.35, 0.90, 0.90, 0.35.
  for (uint32_t i = 0; i < n; ++i) {
    window_[i] = static_cast<float>(0.5 * (1 - std::cos(2 * pi * (i + 1) / (n + 1))));
  }
  frameSize_ = static_cast<int32_t>(n);
  hop_ = static_cast<int32_t>(entry.hop);
  const float binWidth = static_cast<float>(kFingerprintSampleRate / frameSize_);
  // Rounded to the nearest bin. With N = 2048 a bin is about 2.69 Hz wide, so the test covers bins
  // 74 up to, not including, 780.
  silenceFirst_ = static_cast<int32_t>(kSilenceLowHz / binWidth + 0.5);
  silenceEnd_ = static_cast<int32_t>(kSilenceHighHz / binWidth + 0.5);
  // Needs frameSize_ and the silence bins set above. Reset comes last because it takes needed_
  // from frameSize_.
  SetBinsUsed(0, frameSize_ / 2 + 1);
  Reset();
  return kStageOk;
}

void CFingerprinter::Reset() {
  ringIndex_ = 0;
  needed_ = frameSize_;
  firstFrameDone_ = false;
  framesEmitted_ = 0.0;
  silentFrames_ = 0.0;
}

int32_t CFingerprinter::Process(const CSampleChunk& in, CSubFingerprintRecord& out) {
  ACE_Guard<ACE_Token> guard(lock_);
  if (state_ != kStageOpen || frameSize_ == 0) return kStageWrongState;
  CStreamPosition position = in.position;
  const double step = in.step;
  const float* samples = in.data;
  uint32_t remaining = in.count;
  int32_t result = kStageOk;
  // With N = 2048 and a hop of 64, a first chunk of 2200 samples completes frames after 2048, 2112
  // and 2176 samples; the last pass stores the remaining 24 and leaves needed_ at 40.
  while (result == kStageOk) {
    const uint32_t needed = static_cast<uint32_t>(needed_);
    const bool complete = remaining >= needed;
    const uint32_t k = complete ? needed : remaining;
    Feed(samples, k);
    samples += k;
    position.Advance(k * step);
    remaining -= k;
    needed_ -= static_cast<int32_t>(k);
    // Reloaded before the frame is processed, so the count for the next hop is right even when the
    // next stage fails.
    if (needed_ == 0) needed_ = hop_;
    if (!complete) break;
    result = ProcessFrame(position, step, out);
  }
  return result;
}

void CFingerprinter::Feed(const float* samples, uint32_t count) {
  // At most N samples are fed at once, so the copy wraps at most once.
  const uint32_t index = static_cast<uint32_t>(ringIndex_);
  const uint32_t first = std::min(count, static_cast<uint32_t>(frameSize_) - index);
  if (first > 0) std::memcpy(ring_.data() + index, samples, first * sizeof(float));
  if (count > first) std::memcpy(ring_.data(), samples + first, (count - first) * sizeof(float));
  // With N = 2048, index 2000 and count 100, 48 samples go to the end, 52 to the front, and the
  // index becomes 52.
  ringIndex_ = static_cast<int32_t>((index + count) & static_cast<uint32_t>(frameSize_ - 1));
}

int32_t CFingerprinter::ProcessFrame(const CStreamPosition& end, double step,
                                     CSubFingerprintRecord& out) {
  WindowRing(ring_.data(), ringIndex_, window_.data(), frameSize_, frame_.data());
  fft_->Forward(frame_.data());
  if (listener_ != nullptr) {
    PowerSpectrum(frame_.data(), frameSize_, 0, frameSize_ / 2 + 1, power_.data());
  } else {
    PowerSpectrum(frame_.data(), frameSize_, powerFirst_, powerEnd_, power_.data());
  }
  if (listener_ != nullptr) {
    listener_->CountFrame();
    listener_->AddSpectrum(power_.data());
  }
  // Leaves firstFrameDone_ alone: if the stage is disabled from the start of a stream, the first
  // frame after enabling is still the one held back.
  if (!enabled_) return kStageOk;

  // Runs for silent frames too, since the weak mask below is taken from the differences even when
  // the word is random.
  ComputeDifferences();
  if (IsSilent()) {
    subFingerprint_ = NextRandomWord();
    if (firstFrameDone_) silentFrames_ += 1;
  } else {
    subFingerprint_ = SignBits(differences_.data());
  }
  weakMask_ = WeakBitMask(differences_.data(), weakBitCount_);
  int32_t result = kStageOk;
  if (firstFrameDone_) {
    // Counted before the write, so a record that the next stage rejects is included.
    framesEmitted_ += 1;
    out.subFingerprint = subFingerprint_;
    out.weakMask = weakMask_;
    out.position = end;  // the sample after the frame; the record is stamped with its centre
    out.position.Advance(-(frameSize_ / 2) * step);
    out.step = hop_ * step;
    result = next_->Write(out);
  }
  firstFrameDone_ = true;
  return result;
}

// Widens the range to take in the silence bins, then keeps it within the N/2 + 1 powers. With
// silence bins 74 to 780, a request for 100 to 500 becomes 74 to 780.
void CFingerprinter::SetBinsUsed(int32_t first, int32_t end) {
  powerFirst_ = std::clamp(std::min(first, silenceFirst_), 0, frameSize_ / 2 + 1);
  powerEnd_ = std::clamp(std::max(end, silenceEnd_), powerFirst_, frameSize_ / 2 + 1);
}

bool CFingerprinter::IsSilent() const {
  const int32_t lo = silenceFirst_;
  const int32_t hi = silenceEnd_;
  // The leading 8.0 makes the whole product double, so N squared cannot overflow an int. With N =
  // 2048 and the threshold 32, a frame is silent while its sum is below 2^30.
  const double norm = 8.0 * frameSize_ * frameSize_;
  const float* power = power_.data();
  // The powers are not negative, so the sum only grows: once it reaches the threshold, the whole
  // sum does too.
  double sum = 0.0;
  for (int32_t k = lo; k < hi;) {
    const int32_t blockEnd = std::min(hi, k + kSilenceBlock);
    for (; k < blockEnd; ++k) sum += power[k];
    // Written as a negation so that a NaN sum counts as not silent.
    if (!(sum / norm < threshold_)) return false;
  }
  return sum / norm < threshold_;
}

uint32_t CFingerprinter::NextRandomWord() {
  if (randomMode_ != kRandomXorTable) {
    randomState_ = randomState_ * kRandomMultiplier + kRandomIncrement;
    LogDebug(
        "CFingerprinter::Process(..) (Generator) frame contains \"silence\" generating random "
        "fingerprint");
    return randomKey_ ^ randomState_;
  }
  const uint32_t i = tableIndex_;
  const auto& t = xorTable_;
  // The index walks downwards and the new word replaces entry i - 1, itself one of the inputs.
  // From index 0 the first word combines entries 6, 4, 2, 1, 0 and 31 and is stored in 31;
  // unsigned wrap-around plus the mask turns 0 - 1 into 31.
  const uint32_t word = t[(i + 6) & kXorTableMask] ^ t[(i + 4) & kXorTableMask] ^
                        t[(i + 2) & kXorTableMask] ^ t[(i + 1) & kXorTableMask] ^
                        t[i & kXorTableMask] ^ t[(i - 1) & kXorTableMask];
  tableIndex_ = (i - 1) & kXorTableMask;
  xorTable_[tableIndex_] = word;
  randomState_ = word;
  const int32_t count = ++xorTableWords;
  LogDebug(
      "CFingerprinter::Process(..) (ZEPA) frame contains \"silence\" generating random "
      "fingerprint %d",
      count);
  return word;
}

}  // namespace sonvik
