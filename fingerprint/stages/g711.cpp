/*
 * Converts between 16-bit linear samples and 8-bit A-law or mu-law codes by arithmetic alone, with
 * no tables or state. Under the sign bit a code holds a 3-bit segment, which sets the step size,
 * and a 4-bit mantissa counting steps within it. Encoding takes the segment from the highest set
 * bit of the magnitude; decoding rebuilds one value inside the step, so a round trip is close but
 * not exact.
 */
#include "fingerprint/stages/g711.h"

#include <bit>

namespace sonvik {
namespace {

constexpr uint8_t kSignBit = 0x80;
constexpr uint8_t kALawEvenBits = 0x55;
constexpr int kSegmentShift = 4;
constexpr uint8_t kSegmentMask = 0x07;
constexpr uint8_t kMantissaMask = 0x0F;

constexpr int kALawLargestMagnitude = 4095;  // 13-bit magnitude after dropping 3 bits
constexpr int kMuLawBias = 33;               // in units of the 14-bit magnitude
constexpr int kMuLawBiasLinear = 132;        // the same bias in 16-bit units
constexpr int kMuLawLargestMagnitude = 8191;

int Segment(uint8_t code) {
  return (code >> kSegmentShift) & kSegmentMask;
}

// Position of the highest set bit of a positive value.
int HighestBit(int value) {
  return std::bit_width(static_cast<unsigned>(value)) - 1;
}

}  // namespace

int16_t ALawToLinear(uint8_t code) {
  const uint8_t a = code ^ kALawEvenBits;
  const int segment = Segment(a);
  const int mantissa = a & kMantissaMask;
  // 264 is the leading bit that the mantissa leaves out (256) plus half a step (8). Code 0xFA
  // gives a = 0xAF, segment 2 and mantissa 15: (240 + 264) << 1 = 1008.
  const int magnitude = segment == 0 ? 16 * mantissa + 8 : (16 * mantissa + 264) << (segment - 1);
  return static_cast<int16_t>((a & kSignBit) != 0 ? magnitude : -magnitude);
}

int16_t MuLawToLinear(uint8_t code) {
  const uint8_t u = static_cast<uint8_t>(~code);
  // Code 0xCE inverts to 0x31, segment 3 and mantissa 1: (8 + 132) << 3 = 1120, less the bias 988.
  const int magnitude =
      ((8 * (u & kMantissaMask) + kMuLawBiasLinear) << Segment(u)) - kMuLawBiasLinear;
  return static_cast<int16_t>((u & kSignBit) != 0 ? -magnitude : magnitude);
}

void DecodeALaw(const uint8_t* in, int16_t* out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) out[i] = ALawToLinear(in[i]);
}

void DecodeMuLaw(const uint8_t* in, int16_t* out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) out[i] = MuLawToLinear(in[i]);
}

uint8_t LinearToALaw(int16_t sample) {
  // Widening to int lets -32768 be negated. Its 4096 is then capped, since segment 8 would spill
  // into the sign bit.
  int magnitude = (sample < 0 ? -static_cast<int>(sample) : static_cast<int>(sample)) / 8;
  if (magnitude > kALawLargestMagnitude) magnitude = kALawLargestMagnitude;
  // Segments 0 and 1 share a step of 2. Sample 1000 becomes 125, highest bit 6, so segment 2,
  // mantissa 15 and code 0xFA.
  const int segment = magnitude < 32 ? 0 : HighestBit(magnitude) - 4;
  const int mantissa = (segment <= 1 ? magnitude / 2 : magnitude >> segment) & kMantissaMask;
  const int sign = sample >= 0 ? kSignBit : 0;
  return static_cast<uint8_t>((sign | (segment << kSegmentShift) | mantissa) ^ kALawEvenBits);
}

uint8_t LinearToMuLaw(int16_t sample) {
  int magnitude =
      (sample < 0 ? -static_cast<int>(sample) : static_cast<int>(sample)) / 4 + kMuLawBias;
  // Uncapped, 32767 would reach 8224 and segment 8, again overrunning the sign bit.
  if (magnitude > kMuLawLargestMagnitude) magnitude = kMuLawLargestMagnitude;
  // The bias keeps the magnitude at 33 or more, so the segment is at least 0.
  const int segment = HighestBit(magnitude) - 5;
  // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult): the shift is at least 1
  const int mantissa = (magnitude >> (segment + 1)) & kMantissaMask;
  const int sign = sample < 0 ? kSignBit : 0;
  return static_cast<uint8_t>(~(sign | (segment << kSegmentShift) | mantissa));
}

void EncodeALaw(const int16_t* in, uint8_t* out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) out[i] = LinearToALaw(in[i]);
}

void EncodeMuLaw(const int16_t* in, uint8_t* out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) out[i] = LinearToMuLaw(in[i]);
}

}  // namespace sonvik
