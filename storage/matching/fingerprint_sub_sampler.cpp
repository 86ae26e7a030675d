/*
 * Thins two word streams by a common step into vectors that the object owns. Init clears the old
 * results, derives the step from the ratio and runs Thin on the three-second stream, then on the
 * six-second one; the reported pointers lead into those vectors.
 */
#include "storage/matching/fingerprint_sub_sampler.h"

#include <cstring>
#include <new>

namespace sonvik {
namespace {

constexpr uint32_t kWordBytes = 4;

// Thins one stream into `kept`; false when its memory cannot be had.
bool Thin(const uint8_t* bytes, uint32_t length, uint32_t step, std::vector<uint32_t>& kept,
          const uint8_t*& out, uint32_t& outLength) {
  // Both divisions truncate: 42 bytes at step 4 are 10 words, of which words 0 and 4 are kept.
  const uint32_t count = length / kWordBytes / step;
  try {
    kept.resize(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    std::memcpy(&kept[i], bytes + static_cast<size_t>(i) * step * kWordBytes, kWordBytes);
  }
  out = reinterpret_cast<const uint8_t*>(kept.data());
  outLength = count * kWordBytes;
  return true;
}

}  // namespace

bool CFingerprintSubSampler::Init(const uint8_t* threeSecond, uint32_t threeSecondLength,
                                  const uint8_t*& threeSecondOut, uint32_t& threeSecondOutLength,
                                  const uint8_t* sixSecond, uint32_t sixSecondLength,
                                  const uint8_t*& sixSecondOut, uint32_t& sixSecondOutLength,
                                  int32_t numerator, int32_t denominator) {
  Clear();
  // Passing this also means that the denominator is at least 1, so the division below is defined
  // and the step is never 0.
  if (numerator < 1 || numerator > denominator) return false;
  // A ratio of 2/5 gives step 2, not 2.5.
  const auto step = static_cast<uint32_t>(denominator / numerator);
  return Thin(threeSecond, threeSecondLength, step, threeSecond_, threeSecondOut,
              threeSecondOutLength) &&
         Thin(sixSecond, sixSecondLength, step, sixSecond_, sixSecondOut, sixSecondOutLength);
}

void CFingerprintSubSampler::Clear() {
  // Replaced rather than cleared, so that the memory is freed.
  threeSecond_ = std::vector<uint32_t>();
  sixSecond_ = std::vector<uint32_t>();
}

}  // namespace sonvik
