#include "dsp/cpu/fp_environment.h"

#include <cpuid.h>

#include <cstring>

namespace sonvik {
namespace {

// One row per setting: its bits in the x87 word and in the abstract word.
struct BitPair {
  std::uint32_t x87;
  std::uint32_t abstract;
};

constexpr BitPair kExceptionBits[] = {
    {kX87InvalidMask, kFpInvalid},       {kX87DenormalMask, kFpDenormal},
    {kX87ZeroDivideMask, kFpZeroDivide}, {kX87OverflowMask, kFpOverflow},
    {kX87UnderflowMask, kFpUnderflow},   {kX87PrecisionMask, kFpInexact},
};
constexpr BitPair kRoundings[] = {{0x0000, kFpRoundNearest},
                                  {0x0400, kFpRoundDown},
                                  {0x0800, kFpRoundUp},
                                  {0x0C00, kFpRoundTowardZero}};

// The FXSAVE image: 512 bytes on a 16-byte boundary; MXCSR_MASK is the word at byte 28.
constexpr int kFxsaveBytes = 512;
constexpr int kMxcsrMaskOffset = 28;
// What MXCSR_MASK means when the image reports 0: every bit below 16 but denormals-are-zero.
constexpr std::uint32_t kMxcsrDefaultMask = 0xFFBF;
constexpr unsigned kFxsrBit = 1u << 24;  // CPUID leaf 1 EDX

std::uint16_t StoreControlNoWait() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

std::uint16_t StoreControlWaiting() {
  std::uint16_t word;
  asm volatile("fstcw %0" : "=m"(word));
  return word;
}

void LoadControl(std::uint32_t word) {
  const auto w = static_cast<std::uint16_t>(word);
  asm volatile("fldcw %0" : : "m"(w) : "memory");
}

std::uint16_t StoreStatusNoWait() {
  std::uint16_t word;
  asm volatile("fnstsw %0" : "=m"(word));
  return word;
}

std::uint16_t StoreStatusWaiting() {
  std::uint16_t word;
  asm volatile("fstsw %0" : "=m"(word));
  return word;
}

void ClearExceptionFlags() {
  asm volatile("fnclex" : : : "memory");
}

std::uint32_t StoreMxcsr() {
  std::uint32_t value;
  asm volatile("stmxcsr %0" : "=m"(value));
  return value;
}

void LoadMxcsrRaw(std::uint32_t value) {
  asm volatile("ldmxcsr %0" : : "m"(value) : "memory");
}

bool HasFxsave() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  // __get_cpuid also checks, on 32-bit x86, that the processor has CPUID at all.
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx & kFxsrBit) != 0;
}

// MXCSR_MASK of an FXSAVE image as saved; 0 when the processor has no FXSAVE.
std::uint32_t SavedMxcsrMask() {
  if (!HasFxsave()) return 0;
  struct alignas(16) Image {
    unsigned char bytes[kFxsaveBytes];
  } image{};
  asm volatile("fxsave %0" : "=m"(image));
  std::uint32_t mask;
  std::memcpy(&mask, image.bytes + kMxcsrMaskOffset, sizeof mask);
  return mask;
}

void LoadAllowedMxcsr(std::uint32_t value) {
  const std::uint32_t saved = SavedMxcsrMask();
  LoadMxcsrRaw(value & (saved != 0 ? saved : kMxcsrDefaultMask));
}

std::uint64_t BitsOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

constexpr std::uint32_t kDoubleExponentAllOnes = 0x7FF0;  // of the top 16 bits, sign cleared
constexpr std::uint32_t kDoubleQuietBit = 0x0008;         // fraction bit 51 within the top 16

}  // namespace

std::uint32_t X87ControlToAbstract(std::uint32_t x87) {
  std::uint32_t abstract = 0;
  for (const BitPair& bit : kExceptionBits) {
    if ((x87 & bit.x87) != 0) abstract |= bit.abstract;
  }
  for (const BitPair& rounding : kRoundings) {
    if ((x87 & kX87RoundingField) == rounding.x87) abstract |= rounding.abstract;
  }
  switch (x87 & kX87PrecisionField) {
    case kX87Precision24:
      abstract |= kFpPrecision24;
      break;
    case kX87Precision53:
      abstract |= kFpPrecision53;
      break;
    default:  // 64-bit, and the reserved value, which the processor treats as 64-bit
      abstract |= kFpPrecision64;
      break;
  }
  if ((x87 & kX87InfinityControl) != 0) abstract |= kFpInfinityControl;
  return abstract;
}

std::uint32_t AbstractControlToX87(std::uint32_t abstract) {
  std::uint32_t x87 = 0;
  for (const BitPair& bit : kExceptionBits) {
    if ((abstract & bit.abstract) != 0) x87 |= bit.x87;
  }
  for (const BitPair& rounding : kRoundings) {
    if ((abstract & kFpRoundingField) == rounding.abstract) x87 |= rounding.x87;
  }
  switch (abstract & kFpPrecisionField) {
    case kFpPrecision64:
      x87 |= kX87Precision64;
      break;
    case kFpPrecision53:
      x87 |= kX87Precision53;
      break;
    default:  // 24-bit, and both bits set
      x87 |= kX87Precision24;
      break;
  }
  if ((abstract & kFpInfinityControl) != 0) x87 |= kX87InfinityControl;
  return x87;
}

std::uint32_t X87StatusToAbstract(std::uint32_t x87) {
  std::uint32_t abstract = 0;
  for (const BitPair& bit : kExceptionBits) {
    if ((x87 & bit.x87) != 0) abstract |= bit.abstract;
  }
  return abstract;
}

std::uint32_t GetX87ControlWord() {
  return StoreControlNoWait();
}

std::uint32_t SetX87ControlWord(std::uint32_t value, std::uint32_t mask) {
  const std::uint32_t previous = StoreControlNoWait();
  LoadControl((previous & ~mask) | (value & mask));
  return previous;
}

std::uint32_t UpdateX87ControlWord(std::uint32_t value, std::uint32_t mask) {
  const std::uint32_t previous = StoreControlWaiting();
  if ((previous & mask) != value) LoadControl((previous & ~mask) | value);
  return previous;
}

void LoadX87ControlWord(std::uint32_t word) {
  LoadControl(word);
}

std::uint32_t GetX87StatusWord() {
  return StoreStatusNoWait();
}

std::uint32_t ClearX87Exceptions() {
  const std::uint32_t previous = StoreStatusNoWait();
  ClearExceptionFlags();
  return previous;
}

std::uint32_t GetMxcsr() {
  return StoreMxcsr();
}

std::uint32_t SetMxcsr(std::uint32_t value, std::uint32_t mask) {
  const std::uint32_t previous = StoreMxcsr();
  LoadAllowedMxcsr((previous & ~mask) | (value & mask));
  return previous;
}

std::uint32_t ResetMxcsr() {
  const std::uint32_t previous = StoreMxcsr();
  LoadMxcsrRaw(kMxcsrDefault);
  return previous;
}

std::uint32_t SetMxcsrRounding(std::uint32_t rounding) {
  const std::uint32_t previous = StoreMxcsr();
  if ((previous & kMxcsrRoundingField) != rounding) {
    LoadAllowedMxcsr((previous & ~kMxcsrRoundingField) | rounding);
  }
  return previous;
}

void LoadMxcsr(std::uint32_t value) {
  LoadAllowedMxcsr(value);
}

std::uint32_t SetFpControl(std::uint32_t value, std::uint32_t mask) {
  const std::uint32_t current = X87ControlToAbstract(StoreControlWaiting());
  const std::uint32_t merged = (value & mask) | (current & ~mask);
  LoadControl(AbstractControlToX87(merged));
  return merged;
}

std::uint32_t GetFpStatus() {
  return X87StatusToAbstract(StoreStatusWaiting());
}

std::uint32_t ClearFpStatus() {
  const std::uint32_t previous = StoreStatusNoWait();
  ClearExceptionFlags();
  return X87StatusToAbstract(previous);
}

int IsNanDouble(double x) {
  const std::uint64_t bits = BitsOf(x);
  const auto top = static_cast<std::uint32_t>(bits >> 48) & 0x7FFF;
  if ((top & kDoubleExponentAllOnes) != kDoubleExponentAllOnes) return 0;
  if ((top & kDoubleQuietBit) != 0) return 1;
  // Fraction bits 0-50: the rest of the top 16 bits' fraction and the low 48 bits.
  return ((top & 0x0007) != 0 || (bits & 0xFFFFFFFFFFFFull) != 0) ? 1 : 0;
}

int IsFiniteDouble(double x) {
  const auto top = static_cast<std::uint32_t>(BitsOf(x) >> 48) & 0x7FFF;
  return (top & kDoubleExponentAllOnes) != kDoubleExponentAllOnes ? 1 : 0;
}

int IsDenormalsAreZeroSupported() {
  const std::uint32_t mask = SavedMxcsrMask();
  return (mask != 0 && (mask & kMxcsrDenormalsAreZero) != 0) ? 1 : 0;
}

}  // namespace sonvik
