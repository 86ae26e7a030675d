#include "dsp/cpu/fp_environment.h"

#include <cpuid.h>

#include <cstddef>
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
constexpr BitPair kInfinityControlBit[] = {{kX87InfinityControl, kFpInfinityControl}};
constexpr BitPair kRoundingField = {kX87RoundingField, kFpRoundingField};
constexpr BitPair kRoundings[] = {{0x0000, kFpRoundNearest},
                                  {0x0400, kFpRoundDown},
                                  {0x0800, kFpRoundUp},
                                  {0x0C00, kFpRoundTowardZero}};
constexpr BitPair kPrecisionField = {kX87PrecisionField, kFpPrecisionField};
// The first row whose side matches decides, so the last two rows serve the values that have no
// counterpart: the reserved x87 precision reads as 64-bit, both abstract bits write as 24-bit.
constexpr BitPair kPrecisions[] = {{kX87Precision24, kFpPrecision24},
                                   {kX87Precision53, kFpPrecision53},
                                   {kX87Precision64, kFpPrecision64},
                                   {kX87PrecisionReserved, kFpPrecision64},
                                   {kX87Precision24, kFpPrecisionField}};

enum class Direction { kToAbstract, kToX87 };

std::uint32_t From(const BitPair& pair, Direction direction) {
  return direction == Direction::kToAbstract ? pair.x87 : pair.abstract;
}

std::uint32_t To(const BitPair& pair, Direction direction) {
  return direction == Direction::kToAbstract ? pair.abstract : pair.x87;
}

// The one-bit settings of `word` on the other side.
template <std::size_t N>
std::uint32_t ConvertFlags(std::uint32_t word, const BitPair (&flags)[N], Direction direction) {
  std::uint32_t converted = 0;
  for (const BitPair& flag : flags) {
    if ((word & From(flag, direction)) != 0) converted |= To(flag, direction);
  }
  return converted;
}

// The value of one field of `word` on the other side.
template <std::size_t N>
std::uint32_t ConvertField(std::uint32_t word, const BitPair& field, const BitPair (&values)[N],
                           Direction direction) {
  const std::uint32_t bits = word & From(field, direction);
  for (const BitPair& value : values) {
    if (bits == From(value, direction)) return To(value, direction);
  }
  return 0;
}

// The control word on the other side; bits with no counterpart are dropped.
std::uint32_t ConvertControl(std::uint32_t word, Direction direction) {
  return ConvertFlags(word, kExceptionBits, direction) |
         ConvertFlags(word, kInfinityControlBit, direction) |
         ConvertField(word, kRoundingField, kRoundings, direction) |
         ConvertField(word, kPrecisionField, kPrecisions, direction);
}

std::uint32_t X87StatusToAbstract(std::uint32_t x87) {
  return ConvertFlags(x87, kExceptionBits, Direction::kToAbstract);
}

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
  const std::uint32_t current = ConvertControl(StoreControlWaiting(), Direction::kToAbstract);
  const std::uint32_t merged = (value & mask) | (current & ~mask);
  LoadControl(ConvertControl(merged, Direction::kToX87));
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
