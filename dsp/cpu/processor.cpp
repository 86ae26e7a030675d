/*
 * Turns raw CPUID answers into single feature bits, a core count, a cache-descriptor lookup and
 * one processor-type code. A query runs through Cpuid() to Source(), which picks the installed
 * source or the built-in one, and then takes its bits from the returned registers.
 * GetProcessorType first checks that CPUID exists, then fills a ProcessorFeatures record and hands
 * it to the classifier for its vendor and family. The installed source pointer is the only mutable
 * state shared between calls. The time-stamp read bypasses the source and always runs on the real
 * processor.
 */
#include "dsp/cpu/processor.h"

#include <cpuid.h>

#include <atomic>

namespace sonvik {
namespace {

constexpr std::uint32_t kIdentificationFlag = 0x200000;  // EFLAGS bit 21

// "GenuineIntel" as leaf 0 returns it: four little-endian bytes in each of EBX, EDX, ECX.
constexpr std::uint32_t kIntelEbx = 0x756E6547;  // "Genu"
constexpr std::uint32_t kIntelEdx = 0x49656E69;  // "ineI"
constexpr std::uint32_t kIntelEcx = 0x6C65746E;  // "ntel"

constexpr std::uint32_t kLeafVendor = 0;
constexpr std::uint32_t kLeafFeatures = 1;
constexpr std::uint32_t kLeafCacheDescriptors = 2;
constexpr std::uint32_t kLeafCacheParameters = 4;
constexpr std::uint32_t kLeafExtendedMax = 0x80000000;
constexpr std::uint32_t kLeafExtendedFeatures = 0x80000001;

// Leaf 1 EDX.
constexpr int kBitTimeStampCounter = 4;
constexpr int kBitMmx = 23;
constexpr int kBitSse = 25;
constexpr int kBitSse2 = 26;
constexpr int kBitHyperThreading = 28;
// Leaf 1 ECX.
constexpr int kBitSse3 = 0;
constexpr int kBitSsse3 = 9;
// Leaf 0x80000001 EDX.
constexpr int kBitLongMode = 29;

// A register of leaf 2 with bit 31 set carries no descriptors.
constexpr std::uint32_t kNoDescriptors = 0x80000000;

std::uint32_t Bit(std::uint32_t word, int bit) {
  return (word >> bit) & 1;
}

class CProcessorCpuid final : public CCpuidSource {
 public:
  bool IdentificationFlagToggles() override {
    unsigned long before = 0;
    unsigned long after = 0;
    // Inverting the flag and reading it back tells a processor with CPUID from one without.
#if defined(__x86_64__)
    asm volatile(
        "pushfq\n\t"
        "popq %0\n\t"
        "movq %0, %1\n\t"
        "xorq %2, %1\n\t"
        "pushq %1\n\t"
        "popfq\n\t"
        "pushfq\n\t"
        "popq %1\n\t"
        : "=&r"(before), "=&r"(after)
        : "i"(kIdentificationFlag)
        : "cc");
#else
    asm volatile(
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl %2, %1\n\t"
        "pushl %1\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %1\n\t"
        : "=&r"(before), "=&r"(after)
        : "i"(kIdentificationFlag)
        : "cc");
#endif
    // Only the inverted bit can differ between the two words: 0x246 before gives 0x200246 after
    // when the flag sticks, and 0x246 again when it does not.
    return before != after;
  }

  CpuidRegisters Execute(std::uint32_t leaf, std::uint32_t subleaf) override {
    CpuidRegisters r{};
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
  }
};

CProcessorCpuid processorCpuid;
// The release half of the exchange pairs with the acquire load in Source(), so a thread that sees
// a new pointer also sees the object fully constructed.
std::atomic<CCpuidSource*> installedSource{nullptr};

// The pointer is loaded anew for each CPUID execution, so a function that executes several leaves
// can get answers from two sources if one is installed midway.
CCpuidSource& Source() {
  CCpuidSource* source = installedSource.load(std::memory_order_acquire);
  return source != nullptr ? *source : processorCpuid;
}

CpuidRegisters Cpuid(std::uint32_t leaf, std::uint32_t subleaf = 0) {
  return Source().Execute(leaf, subleaf);
}

// The feature bit alone is not enough, as the count in EBX bits 16-23 must also exceed 1. EBX
// 0x00020800 gives 2 and passes; 0x00010800 gives 1 and yields 0.
std::uint32_t HyperThreadingOf(const CpuidRegisters& leaf1) {
  const std::uint32_t logicalPerPackage = (leaf1.ebx >> 16) & 0xFF;
  return (Bit(leaf1.edx, kBitHyperThreading) != 0 && logicalPerPackage > 1) ? 1 : 0;
}

std::uint32_t LongModeOfProcessor() {
  // The extended leaf is read only if the processor offers it. A reported maximum of exactly
  // 0x80000000 is still too low and yields 0.
  if (Cpuid(kLeafExtendedMax).eax < kLeafExtendedFeatures) return 0;
  return Bit(Cpuid(kLeafExtendedFeatures).edx, kBitLongMode);
}

std::uint32_t CoresPerPackageOfProcessor() {
  // The highest basic leaf is compared signed.
  if (static_cast<std::int32_t>(Cpuid(kLeafVendor).eax) <
      static_cast<std::int32_t>(kLeafCacheParameters)) {
    return 1;
  }
  // Bits 26-31 hold the core count less one, so EAX 0x0C000121 gives 3 + 1 = 4, and the result
  // lies between 1 and 64.
  return (Cpuid(kLeafCacheParameters, 0).eax >> 26) + 1;
}

ProcessorType Family15Type(const ProcessorFeatures& f) {
  if (f.sse2 == 0) return kProcessorFamily15;
  if (f.sse3 == 0) return f.hyperThreading != 0 ? kProcessorFamily15Sse2Ht : kProcessorFamily15Sse2;
  // 64-bit mode is tested before SSSE3, so an SSSE3 processor without it still gets the plain SSE3
  // code.
  if (f.longMode == 0) return kProcessorFamily15Sse3;
  return f.ssse3 != 0 ? kProcessorSsse3 : kProcessorFamily15Sse3Long;
}

// SSE2 decides first: without it, the SSE3 and SSSE3 words are ignored.
ProcessorType Family6Type(const ProcessorFeatures& f) {
  if (f.sse2 != 0) {
    if (f.ssse3 != 0) return kProcessorSsse3;
    return f.sse3 != 0 ? kProcessorFamily6Sse3 : kProcessorFamily6Sse2;
  }
  if (f.sse != 0) return kProcessorFamily6Sse;
  return f.mmx != 0 ? kProcessorFamily6Mmx : kProcessorFamily6;
}

// Tests run from the newest extension down, because a processor with SSSE3 normally reports the
// older ones too and would otherwise stop at a lower code. MMX alone falls through to code 0.
ProcessorType OtherProcessorType(const ProcessorFeatures& f) {
  if (f.ssse3 != 0) return kProcessorSsse3;
  if (f.sse3 != 0) return kProcessorOtherSse3;
  if (f.sse2 != 0) return kProcessorOtherSse2;
  if (f.sse != 0) return kProcessorOtherSse;
  return kProcessorNoCpuid;
}

}  // namespace

CCpuidSource* InstallCpuidSource(CCpuidSource* source) {
  return installedSource.exchange(source, std::memory_order_acq_rel);
}

int IsCpuidSupported() {
  return Source().IdentificationFlagToggles() ? 1 : 0;
}

int IsGenuineIntel() {
  const CpuidRegisters r = Cpuid(kLeafVendor);
  return (r.ebx == kIntelEbx && r.edx == kIntelEdx && r.ecx == kIntelEcx) ? 1 : 0;
}

void ReadProcessorFeatures(ProcessorFeatures* features) {
  ProcessorFeatures& f = *features;
  const CpuidRegisters leaf1 = Cpuid(kLeafFeatures);
  // EAX 0x6F6 splits into family 6, model 15 and stepping 6.
  f.family = (leaf1.eax >> 8) & 0xF;
  f.stepping = leaf1.eax & 0xF;
  f.model = (leaf1.eax >> 4) & 0xF;
  f.processorType = (leaf1.eax >> 12) & 0x3;
  f.featureFlags = leaf1.edx;
  f.sse3 = Bit(leaf1.ecx, kBitSse3);
  f.ssse3 = Bit(leaf1.ecx, kBitSsse3);
  f.mmx = Bit(leaf1.edx, kBitMmx);
  f.sse = Bit(leaf1.edx, kBitSse);
  f.sse2 = Bit(leaf1.edx, kBitSse2);
  f.hyperThreading = HyperThreadingOf(leaf1);
  f.longMode = LongModeOfProcessor();
  f.coresPerPackage = CoresPerPackageOfProcessor();
  const CpuidRegisters leaf2 = Cpuid(kLeafCacheDescriptors);
  f.cacheDescriptorsFirst = leaf2.eax;
  f.cacheDescriptorsLast = leaf2.edx;
}

ProcessorType GetProcessorType() {
  // This must come first, since executing CPUID on a processor without it raises an invalid-opcode
  // fault.
  if (IsCpuidSupported() == 0) return kProcessorNoCpuid;
  ProcessorFeatures f{};
  ReadProcessorFeatures(&f);
  if (IsGenuineIntel() != 0) {
    switch (f.family) {
      case 7:
        return kProcessorFamily7;
      case 15:
        return Family15Type(f);
      case 5:
        return f.mmx != 0 ? kProcessorFamily5Mmx : kProcessorFamily5;
      case 6:
        return Family6Type(f);
      default:
        break;
    }
  }
  return OtherProcessorType(f);
}

int GetMaxCpuidLeaf() {
  return static_cast<int>(Cpuid(kLeafVendor).eax);
}

int IsTimeStampCounterSupported() {
  return static_cast<int>(Bit(Cpuid(kLeafFeatures).edx, kBitTimeStampCounter));
}
int IsMmxSupported() {
  return static_cast<int>(Bit(Cpuid(kLeafFeatures).edx, kBitMmx));
}
int IsSseSupported() {
  return static_cast<int>(Bit(Cpuid(kLeafFeatures).edx, kBitSse));
}
int IsSse2Supported() {
  return static_cast<int>(Bit(Cpuid(kLeafFeatures).edx, kBitSse2));
}
int IsHyperThreadingSupported() {
  return static_cast<int>(HyperThreadingOf(Cpuid(kLeafFeatures)));
}
int IsSse3Supported() {
  return static_cast<int>(Bit(Cpuid(kLeafFeatures).ecx, kBitSse3));
}
int Is64BitModeSupported() {
  return static_cast<int>(LongModeOfProcessor());
}
int IsSsse3Supported() {
  return static_cast<int>(Bit(Cpuid(kLeafFeatures).ecx, kBitSsse3));
}
int GetCoresPerPackage() {
  return static_cast<int>(CoresPerPackageOfProcessor());
}

int GetCoreCount() {
  return IsCpuidSupported() == 0 ? 1 : GetCoresPerPackage();
}

std::uint64_t ReadTimeStampCounter() {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  // RDTSC leaves the low half in EAX and the high half in EDX. It does not serialize, so
  // neighbouring instructions may execute on either side of it.
  asm volatile("rdtsc" : "=a"(low), "=d"(high));
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

std::uint64_t GetTimeStampCounter() {
  return ReadTimeStampCounter();
}

int LookUpCacheDescriptor(const CacheDescriptorEntry* table) {
  const CpuidRegisters r = Cpuid(kLeafCacheDescriptors);
  // The low byte of EAX says how often leaf 2 must run to list every descriptor.
  if ((r.eax & 0xFF) != 1) return kNoCacheDescriptor;
  // A register flagged as carrying no descriptors becomes 0, which the gathering loop skips just
  // like an empty one.
  const auto usable = [](std::uint32_t reg) { return (reg & kNoDescriptors) != 0 ? 0u : reg; };
  const std::uint32_t regs[4] = {usable(r.eax), usable(r.ebx), usable(r.ecx), usable(r.edx)};
  // Fifteen is the exact maximum: three bytes from EAX and four from each of the other three
  // registers.
  std::uint8_t bytes[15];
  int count = 0;
  for (int reg = 0; reg < 4; ++reg) {
    if (regs[reg] == 0) continue;
    for (int b = reg == 0 ? 1 : 0; b < 4; ++b) {  // byte 0 of EAX is the count, never a descriptor
      // Bytes are taken from the lowest up: EAX 0x02B3B001 contributes 0xB0, 0xB3 and 0x02.
      bytes[count++] = static_cast<std::uint8_t>(regs[reg] >> (8 * b));
    }
  }
  if (count == 0) return kNoCacheDescriptor;
  // The table is the outer loop, so its order sets the priority, not the order in which the
  // processor lists its descriptors.
  for (const CacheDescriptorEntry* entry = table; entry->descriptor != 0; ++entry) {
    const auto wanted = static_cast<std::uint8_t>(entry->descriptor);
    for (int i = 0; i < count; ++i) {
      if (bytes[i] == wanted) return static_cast<int>(entry->result);
    }
  }
  return kNoCacheDescriptor;
}

}  // namespace sonvik
