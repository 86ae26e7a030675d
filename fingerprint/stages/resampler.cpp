/*
 * Turns PCM chunks into one continuous low-rate float stream. Process checks the chunk, grows the
 * buffers through Reserve, then runs Mix, ChangeSpeed when the speed is not 1000, and Decimate,
 * and writes the result onward. Both rate changes keep their read position as a whole sample plus
 * an integer fraction, so no rounding error builds up over a long stream. At the end of a chunk
 * that position is rebased to the start of the next one, where -1 means the last sample of the
 * chunk before.
 */
#include "fingerprint/stages/resampler.h"

#include <ace/Guard_T.h>
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "fingerprint/stages/resampler_filters.h"
#include "runtime/platform/allocation.h"

namespace sonvik {
namespace {

constexpr int32_t kUnchangedSpeed = 1000;  // thousandths
constexpr int32_t kThousandths = 1000;
constexpr float kSlowestSpeed = 0.001f;
constexpr float kFastestSpeed = 1e6f;

// The decimator reads in 441ths of an input sample: 441 x 25 / 2 = 5512.5.
constexpr int32_t kPhasesPerSample = 441;

// Read advance per output sample, in 441ths of an input sample: rate / 5512.5 samples.
int32_t DecimatorStep(uint32_t rateIndex) {
  // At 8000 Hz the step is 640, that is 640 / 441 = 1.451 input samples per output sample. The
  // division is exact for rates that are multiples of 25.
  return static_cast<int32_t>(kSampleRates[rateIndex] * 2 / 25);
}

// Grows `buffer` to at least `size` values; false when the memory cannot be had.
bool Grow(std::vector<float>& buffer, uint64_t size) {
  if (buffer.size() >= size) return true;
  if (AllocationShouldFail()) return false;
  try {
    // Resizing can move the storage, so Process takes its data pointers after Reserve has
    // returned.
    buffer.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

uint16_t ReadUInt16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}
int32_t ReadInt16(const uint8_t* bytes) {
  // The cast to 16 bits restores the sign: bytes FF FF read as 65535 and become -1.
  return static_cast<int16_t>(ReadUInt16(bytes));
}

}  // namespace

CResampler::CResampler(float speed) {
  SetSpeed(speed);
  Reset();
}

int32_t CResampler::SetSpeed(float speed) {
  ACE_Guard<ACE_Token> guard(token_);
  if (state_ != kStageClosed) return kStageWrongState;
  // Refuses NaN too. A speed below a thousandth would round to 0 and never move the read position.
  if (!(speed >= kSlowestSpeed && speed <= kFastestSpeed)) return kStageBadArgument;
  // The upper limit of a million gives 1e9 thousandths, which still fits an int32_t.
  speed_ = static_cast<int32_t>(speed * 1000.0 + 0.5);
  speedFactor_ = static_cast<float>(speed_ * 0.001);
  return kStageOk;
}

int32_t CResampler::Open() {
  ACE_Guard<ACE_Token> guard(token_);
  return CFilterStage::Open();
}

int32_t CResampler::Close() {
  ACE_Guard<ACE_Token> guard(token_);
  Reset();
  return CFilterStage::Close();
}

int32_t CResampler::Flush() {
  ACE_Guard<ACE_Token> guard(token_);
  // Holding the token over both steps keeps another thread's chunk from slipping in between the
  // reset and the flush passed on.
  Reset();
  return next_->Flush();
}

// lastSample_ can stay as it is: ChangeSpeed reads it at position -1, which cannot follow position
// 0 before a chunk has stored a new value.
void CResampler::Reset() {
  history_.fill(0.0f);
  speedPosition_ = 0;
  speedFraction_ = 0;
  decimatorPosition_ = 0;
  decimatorPhase_ = 0;
}

int32_t CResampler::Process(const CAudioChunk& in, CSampleChunk& out) {
  ACE_Guard<ACE_Token> guard(token_);
  if (state_ != kStageOpen) return kStageWrongState;
  if (!in.IsValid()) return kStageBadArgument;
  const uint32_t rateIndex = static_cast<uint32_t>(in.rateIndex);
  const uint32_t frames = in.frames;
  // Reserve comes before anything that moves the carried state, so a failed allocation leaves the
  // stream where it was.
  if (!Reserve(frames, rateIndex)) return kStageOutOfMemory;

  out.position = in.position;
  out.step = in.step;
  // Decimate copies the filter history into the kHistory places in front of the samples.
  float* samples = mixed_.data() + kHistory;
  Mix(in, samples);
  uint32_t count = frames;
  if (speed_ != kUnchangedSpeed) {
    // This must precede ChangeSpeed, which overwrites the carried position. The first output
    // sample lies that many input samples from the chunk's start, possibly before it.
    out.position.Advance((speedPosition_ + speedFraction_ / 1000.0) * out.step);
    out.step = speed_ * out.step * 0.001;
    float* respeeded = respeeded_.data() + kHistory;
    count = ChangeSpeed(samples, frames, respeeded);
    samples = respeeded;
  }
  // The decimator's position counts samples of its own input, so it is scaled by the step after
  // any speed change, and read before Decimate moves it on.
  out.position.Advance((decimatorPosition_ + decimatorPhase_ / 441.0) * out.step);
  out.count = Decimate(samples, count, rateIndex, decimated_.data());
  out.data = decimated_.data();
  // Decimate has just set decimatorStep_ for this chunk's rate, so this line has to follow it.
  out.step = decimatorStep_ * out.step / 441;
  return next_->Write(out);
}

bool CResampler::Reserve(uint32_t frames, uint32_t rateIndex) {
  // The speed change emits one sample per speed / 1000 input samples, from at most one sample
  // before the chunk; the decimator one per step / 441, from at most one sample before.
  uint64_t speedChanged = frames;
  if (speed_ != kUnchangedSpeed) {
    // For 1000 frames at speed 1500 this is 1001000 / 1500 + 2 = 669 places. The 64-bit product
    // cannot overflow for a 32-bit frame count.
    speedChanged = (uint64_t{frames} + 1) * kThousandths / static_cast<uint64_t>(speed_) + 2;
    if (!Grow(respeeded_, speedChanged + kHistory)) return false;
  }
  const uint64_t decimated =
      (speedChanged + 1) * kPhasesPerSample / static_cast<uint64_t>(DecimatorStep(rateIndex)) + 2;
  // The buffers carry nothing from chunk to chunk, so one that grew before another failed does not
  // disturb the stream.
  return Grow(mixed_, uint64_t{frames} + kHistory) && Grow(decimated_, decimated);
}

void CResampler::Mix(const CAudioChunk& in, float* mixed) const {
  // Each format comes out at the scale of the sum of two 16-bit channels.
  const uint8_t* data = in.data;
  const uint32_t frames = in.frames;
  // The lowest input gives -65536 in each of the four branches: (0 - 128) * 512, -32768 * 2, (0 +
  // 0 - 256) * 256 and -32768 - 32768.
  if (in.channels == 1 && in.bitsPerSample == 8) {
    for (uint32_t i = 0; i < frames; ++i) mixed[i] = static_cast<float>((data[i] - 128) * 512);
  } else if (in.channels == 1) {
    uint32_t i = 0;
    for (; i + 8 <= frames; i += 8) {
      // Eight samples widened to 32 bits by their sign, doubled.
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 2 * i));
      // Pairing a sample with itself puts it in the upper half of a 32-bit lane, and the
      // arithmetic shift brings it down with its sign.
      const __m128i low = _mm_slli_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16), 1);
      const __m128i high = _mm_slli_epi32(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16), 1);
      _mm_storeu_ps(mixed + i, _mm_cvtepi32_ps(low));
      _mm_storeu_ps(mixed + i + 4, _mm_cvtepi32_ps(high));
    }
    // The remaining samples, at most seven, go one by one, so no load reaches past the end of the
    // data.
    for (; i < frames; ++i) mixed[i] = static_cast<float>(ReadInt16(data + 2 * i) * 2);
  } else if (in.bitsPerSample == 8) {
    for (uint32_t i = 0; i < frames; ++i) {
      mixed[i] = static_cast<float>((data[2 * i] + data[2 * i + 1] - 256) * 256);
    }
  } else {
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4) {
      // Each frame's left and right added as 32-bit numbers.
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 4 * i));
      _mm_storeu_ps(mixed + i, _mm_cvtepi32_ps(_mm_madd_epi16(v, _mm_set1_epi16(1))));
    }
    for (; i < frames; ++i) {
      mixed[i] = static_cast<float>(ReadInt16(data + 4 * i) + ReadInt16(data + 4 * i + 2));
    }
  }
}

uint32_t CResampler::ChangeSpeed(const float* x, uint32_t n, float* out) {
  // An empty chunk has no last sample to remember, so the carried state stays untouched.
  if (n == 0) return 0;
  const int32_t last = static_cast<int32_t>(n) - 1;
  int32_t p = speedPosition_;
  int32_t fraction = speedFraction_;
  uint32_t count = 0;
  // With fraction 800 and speed 1500 the sum is 2300: p moves by 2 and the fraction becomes 300.
  auto advance = [&] {
    fraction += speed_;
    p += fraction / kThousandths;
    fraction %= kThousandths;
  };
  // The read position lies between the previous chunk's last sample and x[0]. A slow speed can
  // produce several outputs here.
  while (p == -1) {
    const double f = fraction / 1000.0;
    out[count++] = static_cast<float>(f * x[0] + (1 - f) * lastSample_);
    advance();
  }
  while (p < last) {
    const double f = fraction / 1000.0;
    out[count++] = static_cast<float>((1 - f) * x[p] + f * x[p + 1]);
    advance();
  }
  // With a fraction left, the right-hand neighbour is in the next chunk, so the output waits. Five
  // samples at speed 1500 from position 0 give outputs at 0, 1.5 and 3; 4.5 is carried over as
  // position -1, fraction 500.
  if (p == last && fraction == 0) {
    out[count++] = x[last];
    advance();
  }
  lastSample_ = x[last];
  speedPosition_ = p - static_cast<int32_t>(n);
  speedFraction_ = fraction;
  return count;
}

uint32_t CResampler::Decimate(float* x, uint32_t n, uint32_t rateIndex, float* out) {
  decimatorStep_ = DecimatorStep(rateIndex);
  // The filter looks back 15 samples from p, and p can start at -1, so x[-16] must already hold
  // history.
  std::memcpy(x - kHistory, history_.data(), sizeof(history_));
  const auto& c = kResamplerFilters[rateIndex];
  const __m128 c0123 = _mm_loadu_ps(c.data());
  const __m128 c4567 = _mm_loadu_ps(c.data() + 4);
  const __m128d c01 = _mm_cvtps_pd(c0123);
  const __m128d c23 = _mm_cvtps_pd(_mm_movehl_ps(c0123, c0123));
  const __m128d c45 = _mm_cvtps_pd(c4567);
  const __m128d c67 = _mm_cvtps_pd(_mm_movehl_ps(c4567, c4567));
  // The symmetric filter at read position p: sum over j = 0..7 of c_j (x[p-15+j] + x[p-j]), in
  // double, the terms added in the order of j.
  auto filter = [&](int32_t p) {
    const __m128 early0 = _mm_loadu_ps(x + p - 15);  // x[p-15+j], j = 0..3
    const __m128 early1 = _mm_loadu_ps(x + p - 11);  // j = 4..7
    const __m128 late1 = _mm_loadu_ps(x + p - 7);    // x[p-j], j = 7..4
    const __m128 late0 = _mm_loadu_ps(x + p - 3);    // j = 3..0
    // Reversing the lanes lines x[p-j] up with x[p-15+j], so each pair shares one coefficient.
    const __m128 late0j = _mm_shuffle_ps(late0, late0, _MM_SHUFFLE(0, 1, 2, 3));
    const __m128 late1j = _mm_shuffle_ps(late1, late1, _MM_SHUFFLE(0, 1, 2, 3));
    const __m128d t01 = _mm_mul_pd(c01, _mm_add_pd(_mm_cvtps_pd(early0), _mm_cvtps_pd(late0j)));
    const __m128d t23 = _mm_mul_pd(c23, _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(early0, early0)),
                                                   _mm_cvtps_pd(_mm_movehl_ps(late0j, late0j))));
    const __m128d t45 = _mm_mul_pd(c45, _mm_add_pd(_mm_cvtps_pd(early1), _mm_cvtps_pd(late1j)));
    const __m128d t67 = _mm_mul_pd(c67, _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(early1, early1)),
                                                   _mm_cvtps_pd(_mm_movehl_ps(late1j, late1j))));
    // The lanes are added one at a time because a pairwise vector sum could round differently.
    double sum = 0.0;
    for (__m128d t : {t01, t23, t45, t67}) {
      sum += _mm_cvtsd_f64(t);
      sum += _mm_cvtsd_f64(_mm_unpackhi_pd(t, t));
    }
    return sum;
  };
  const int32_t last = static_cast<int32_t>(n) - 1;
  int32_t p = decimatorPosition_;
  int32_t phase = decimatorPhase_;
  uint32_t count = 0;
  // Between samples the filter is also needed at p + 1, so the last sample serves only at phase 0.
  while (p < last || (p == last && phase == 0)) {
    if (phase == 0) {
      out[count++] = static_cast<float>(filter(p));
    } else {
      const double g = phase / 441.0;
      // With step 640, the output after phase 0 is at p + 1, phase 199, and weights the two filter
      // values by 242/441 and 199/441.
      out[count++] = static_cast<float>((1 - g) * filter(p) + g * filter(p + 1));
    }
    phase += decimatorStep_;
    p += phase / kPhasesPerSample;
    phase %= kPhasesPerSample;
  }
  // The last 32 samples, reaching back into the history for a short buffer.
  std::memcpy(history_.data(), x + static_cast<int32_t>(n) - kHistory, sizeof(history_));
  // A position beyond the chunk stays positive and skips that many samples of the next one.
  decimatorPosition_ = p - static_cast<int32_t>(n);
  decimatorPhase_ = phase;
  return count;
}

}  // namespace sonvik
