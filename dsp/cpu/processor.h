#pragma once

// What the processor executing the call says about itself through the identification instruction
// (CPUID), condensed into the processor-type code from which the transform's path is chosen.
//
// Nothing is cached: every query asks afresh. The answers come from a CCpuidSource, by default the
// processor itself; a test installs a scripted source to classify processors it does not have.
//
// Threads: any thread, at any time. Only InstallCpuidSource changes shared state.
//
// Only IsCpuidSupported, GetProcessorType and GetCoreCount may be called where CPUID might be
// missing; every other query that executes CPUID assumes it is there.

#include <cstdint>

namespace sonvik {

/// The code into which GetProcessorType condenses the processor's identification.
using ProcessorType = std::int32_t;

/// Codes of "GenuineIntel" families 5, 6, 7 and 15:
inline constexpr ProcessorType kProcessorNoCpuid = 0;  ///< also: another vendor, no SSE
inline constexpr ProcessorType kProcessorFamily5 = 1;  ///< no MMX
inline constexpr ProcessorType kProcessorFamily5Mmx = 2;
inline constexpr ProcessorType kProcessorFamily6 = 3;         ///< no MMX, SSE or SSE2
inline constexpr ProcessorType kProcessorFamily6Mmx = 4;      ///< MMX, no SSE
inline constexpr ProcessorType kProcessorFamily6Sse = 5;      ///< SSE, no SSE2
inline constexpr ProcessorType kProcessorFamily15Sse2 = 6;    ///< SSE2, no SSE3, no hyper-threading
inline constexpr ProcessorType kProcessorFamily15Sse2Ht = 7;  ///< SSE2, no SSE3, hyper-threading
inline constexpr ProcessorType kProcessorFamily15Sse3 = 8;    ///< SSE3, no 64-bit mode
inline constexpr ProcessorType kProcessorFamily6Sse2 = 9;     ///< SSE2, no SSE3, no SSSE3
inline constexpr ProcessorType kProcessorFamily6Sse3 = 10;    ///< SSE3, no SSSE3
inline constexpr ProcessorType kProcessorFamily7 = 16;
inline constexpr ProcessorType kProcessorFamily15 = 17;          ///< no SSE2
inline constexpr ProcessorType kProcessorFamily15Sse3Long = 32;  ///< SSE3, 64-bit mode, no SSSE3
inline constexpr ProcessorType kProcessorSsse3 = 33;  ///< any vendor; Intel families 6, 15
/// Codes of other vendors, and of "GenuineIntel" families not named above:
inline constexpr ProcessorType kProcessorOtherSse = 64;
inline constexpr ProcessorType kProcessorOtherSse2 = 65;
inline constexpr ProcessorType kProcessorOtherSse3 = 66;

/// The processor's description as ReadProcessorFeatures fills it: sixteen 32-bit words in this
/// order. Every flag word holds exactly 0 or 1.
struct ProcessorFeatures {
  std::uint32_t family;                 ///< leaf 1 EAX bits 8-11; the extended family is not read
  std::uint32_t stepping;               ///< leaf 1 EAX bits 0-3
  std::uint32_t model;                  ///< leaf 1 EAX bits 4-7
  std::uint32_t processorType;          ///< leaf 1 EAX bits 12-13
  std::uint32_t featureFlags;           ///< leaf 1 EDX as returned
  std::uint32_t cacheDescriptorsFirst;  ///< leaf 2 EAX as returned
  std::uint32_t cacheDescriptorsLast;   ///< leaf 2 EDX as returned
  std::uint32_t mmx;
  std::uint32_t reserved;  ///< never written or read
  std::uint32_t sse;
  std::uint32_t sse2;
  std::uint32_t hyperThreading;  ///< EDX bit 28 and more than one logical processor per package
  std::uint32_t sse3;
  std::uint32_t longMode;  ///< 64-bit mode, from leaf 0x80000001 when it is offered
  std::uint32_t ssse3;
  std::uint32_t coresPerPackage;  ///< from leaf 4 when offered, else 1
};

/// One entry of a table that LookUpCacheDescriptor walks. Only the low byte of `descriptor` is
/// compared; an entry whose `descriptor` is 0 ends the table.
struct CacheDescriptorEntry {
  std::uint32_t descriptor;
  std::uint32_t result;
};

/// The four registers that one execution of CPUID leaves.
struct CpuidRegisters {
  std::uint32_t eax;
  std::uint32_t ebx;
  std::uint32_t ecx;
  std::uint32_t edx;
};

/// Where the queries get their answers.
class CCpuidSource {
 public:
  virtual ~CCpuidSource() = default;
  /// Whether bit 21 of EFLAGS (the identification flag) changes when it is written inverted:
  /// the sign that the processor has CPUID.
  virtual bool IdentificationFlagToggles() = 0;
  /// CPUID executed with EAX = `leaf` and ECX = `subleaf`.
  virtual CpuidRegisters Execute(std::uint32_t leaf, std::uint32_t subleaf) = 0;
};

/// Makes every later query ask `source`; null goes back to the processor. Returns the source that
/// was installed before (null for the processor). The caller keeps `source` alive while it is
/// installed. Meant for tests: queries running on other threads meanwhile may see either source.
CCpuidSource* InstallCpuidSource(CCpuidSource* source);

/// 1 when the processor has the CPUID instruction, else 0.
int IsCpuidSupported();
/// The processor-type code; kProcessorNoCpuid without CPUID, and then nothing else is executed.
ProcessorType GetProcessorType();
/// 1 when the vendor string of leaf 0 is "GenuineIntel", else 0.
int IsGenuineIntel();
/// Fills every word of `*features` but `reserved`, which is left as it was.
void ReadProcessorFeatures(ProcessorFeatures* features);
/// Leaf 0 EAX: the highest basic leaf.
int GetMaxCpuidLeaf();
/// 1 when leaf 1 EDX bit 4 is set, else 0.
int IsTimeStampCounterSupported();
/// Each answers as the ProcessorFeatures word of the same name, asking the processor itself.
int IsMmxSupported();
int IsSseSupported();
int IsSse2Supported();
int IsHyperThreadingSupported();
int IsSse3Supported();
int Is64BitModeSupported();
int IsSsse3Supported();
/// As ProcessorFeatures::coresPerPackage: at least 1.
int GetCoresPerPackage();
/// 1 without CPUID, else GetCoresPerPackage().
int GetCoreCount();
/// The processor's time-stamp counter (RDTSC); assumes IsTimeStampCounterSupported.
std::uint64_t ReadTimeStampCounter();
/// The same value; forwards to ReadTimeStampCounter.
std::uint64_t GetTimeStampCounter();
/// LookUpCacheDescriptor's answer when no entry applies.
inline constexpr int kNoCacheDescriptor = -1;

/// The result word of the first entry of `table` whose descriptor byte is among the cache
/// descriptors of leaf 2, or kNoCacheDescriptor: when leaf 2 asks to be executed other than once,
/// when it reports no descriptor, or when the table (ended by a descriptor word of 0) has no match.
/// The earliest matching entry wins. `table` belongs to the caller and is only read.
int LookUpCacheDescriptor(const CacheDescriptorEntry* table);

}  // namespace sonvik
