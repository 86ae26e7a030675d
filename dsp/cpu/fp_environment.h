#pragma once

// The floating-point environment of the calling thread: the x87 control and status words, the SSE
// control and status register MXCSR, an abstract control word and status word that hide the x87
// bit layout, and classification tests on doubles.
//
// Every operation acts on the thread that calls it and takes no lock; what a setter changes stays
// changed after it returns, and the previous value it answers puts it back. Nothing in the
// library calls these: transforms run under whatever environment their caller set.
//
// Words travel as 32-bit values; an x87 word occupies the low 16 bits. The MXCSR operations need a
// processor with SSE.

#include <cstdint>

namespace sonvik {

/// x87 control word fields.
inline constexpr std::uint32_t kX87InvalidMask = 0x0001;
inline constexpr std::uint32_t kX87DenormalMask = 0x0002;
inline constexpr std::uint32_t kX87ZeroDivideMask = 0x0004;
inline constexpr std::uint32_t kX87OverflowMask = 0x0008;
inline constexpr std::uint32_t kX87UnderflowMask = 0x0010;
inline constexpr std::uint32_t kX87PrecisionMask = 0x0020;
inline constexpr std::uint32_t kX87PrecisionField = 0x0300;
inline constexpr std::uint32_t kX87Precision24 = 0x0000;
inline constexpr std::uint32_t kX87PrecisionReserved = 0x0100;
inline constexpr std::uint32_t kX87Precision53 = 0x0200;
inline constexpr std::uint32_t kX87Precision64 = 0x0300;
inline constexpr std::uint32_t kX87RoundingField = 0x0C00;
inline constexpr std::uint32_t kX87InfinityControl = 0x1000;

/// Abstract control word: one bit per exception mask, two-bit rounding and precision fields.
/// The abstract status word uses the exception bits with the same values.
inline constexpr std::uint32_t kFpInvalid = 0x00000010;
inline constexpr std::uint32_t kFpDenormal = 0x00080000;
inline constexpr std::uint32_t kFpZeroDivide = 0x00000008;
inline constexpr std::uint32_t kFpOverflow = 0x00000004;
inline constexpr std::uint32_t kFpUnderflow = 0x00000002;
inline constexpr std::uint32_t kFpInexact = 0x00000001;
inline constexpr std::uint32_t kFpRoundingField = 0x00000300;
inline constexpr std::uint32_t kFpRoundNearest = 0x00000000;
inline constexpr std::uint32_t kFpRoundDown = 0x00000100;
inline constexpr std::uint32_t kFpRoundUp = 0x00000200;
inline constexpr std::uint32_t kFpRoundTowardZero = 0x00000300;
inline constexpr std::uint32_t kFpPrecisionField = 0x00030000;
inline constexpr std::uint32_t kFpPrecision64 = 0x00000000;
inline constexpr std::uint32_t kFpPrecision53 = 0x00010000;
inline constexpr std::uint32_t kFpPrecision24 = 0x00020000;
inline constexpr std::uint32_t kFpInfinityControl = 0x00040000;

/// MXCSR: every exception masked, round to nearest, flush-to-zero and denormals-are-zero off,
/// no flag set.
inline constexpr std::uint32_t kMxcsrDefault = 0x1F80;
inline constexpr std::uint32_t kMxcsrRoundingField = 0x6000;
inline constexpr std::uint32_t kMxcsrDenormalsAreZero = 0x0040;

/// The x87 control word.
std::uint32_t GetX87ControlWord();
/// Loads (previous & ~mask) | (value & mask); answers the previous control word.
std::uint32_t SetX87ControlWord(std::uint32_t value, std::uint32_t mask);
/// `value` holds the new bits already in place and is not masked: loads (previous & ~mask) | value
/// unless (previous & mask) equals value, when nothing is loaded. Stores the word with the waiting
/// form, so a pending unmasked x87 exception is delivered first. Answers the previous word.
std::uint32_t UpdateX87ControlWord(std::uint32_t value, std::uint32_t mask);
/// Loads the whole control word.
void LoadX87ControlWord(std::uint32_t word);
/// The x87 status word.
std::uint32_t GetX87StatusWord();
/// Clears the x87 exception flags; answers the status word from before.
std::uint32_t ClearX87Exceptions();

/// MXCSR.
std::uint32_t GetMxcsr();
/// Loads (previous & ~mask) | (value & mask); answers the previous MXCSR.
std::uint32_t SetMxcsr(std::uint32_t value, std::uint32_t mask);
/// Loads kMxcsrDefault; answers the previous MXCSR.
std::uint32_t ResetMxcsr();
/// `rounding` is the field in place (bits 13-14): loads it unless it is already there. Answers the
/// previous MXCSR.
std::uint32_t SetMxcsrRounding(std::uint32_t rounding);
/// Loads the whole register.
void LoadMxcsr(std::uint32_t value);
// Bits that this processor's MXCSR does not have (bits 16-31 always, denormals-are-zero on some)
// are dropped by SetMxcsr, SetMxcsrRounding and LoadMxcsr: loading them would fault.

/// Merges (value & mask) into the abstract form of the x87 control word, loads the result's x87
/// form and answers the merged abstract word itself, including bits that have no x87 counterpart.
/// A mask of 0 answers the current abstract word and reloads the x87 word in canonical form.
/// Converting, bits with no counterpart are dropped; the reserved x87 precision 0x0100 reads as
/// 64-bit, the abstract precision 0x00030000 writes as 24-bit.
std::uint32_t SetFpControl(std::uint32_t value, std::uint32_t mask);
/// The abstract form of the x87 status word's exception flags.
std::uint32_t GetFpStatus();
/// Clears the x87 exception flags; answers the abstract form of the flags from before.
std::uint32_t ClearFpStatus();

/// 1 when x is a NaN of either sign, else 0.
int IsNanDouble(double x);
/// 1 for zeros, subnormals and normal numbers of either sign; 0 for infinities and NaNs.
int IsFiniteDouble(double x);
/// 1 when this processor's MXCSR offers denormals-are-zero, as the MXCSR_MASK of an FXSAVE image
/// reports it; 0 also on a processor without FXSAVE.
int IsDenormalsAreZeroSupported();

}  // namespace sonvik
