/*
 * Checks the processor queries against scripted CPUID registers: the type number, the feature
 * words, the core count and the cache descriptor lookup. A test creates a CScriptedCpuid, fills
 * the leaves it needs and then calls the queries, which read the script instead of the processor.
 * Script builds the leaves from a Processor description for the type tests, while the others set
 * registers directly. The last test creates no script and so asks the real machine.
 */
#include "dsp/cpu/processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/support/scripted_cpuid.h"

namespace sonvik {
namespace {

// Leaf 1 EDX and ECX bits.
constexpr std::uint32_t kTsc = 1u << 4;
constexpr std::uint32_t kMmx = 1u << 23;
constexpr std::uint32_t kSse = 1u << 25;
constexpr std::uint32_t kSse2 = 1u << 26;
// Not enough alone for type 7: the logical processor count in leaf 1 EBX must exceed one as well.
constexpr std::uint32_t kHtt = 1u << 28;
// This bit and the next belong to ECX, those above to EDX. They share one type, so the compiler
// does not notice a flag put in the wrong register.
constexpr std::uint32_t kSse3 = 1u << 0;
constexpr std::uint32_t kSsse3 = 1u << 9;
constexpr std::uint32_t kLongMode = 1u << 29;  // leaf 0x80000001 EDX

// The array type admits only 12 letters plus the terminator, so a literal of another length does
// not compile. CpuidRegisters is initialised in the order EAX, EBX, ECX, EDX, but the letters go
// to EBX, EDX, ECX.
CpuidRegisters Vendor(const char (&name)[13], std::uint32_t maxLeaf) {
  CpuidRegisters r{maxLeaf, 0, 0, 0};
  std::memcpy(&r.ebx, name, 4);
  std::memcpy(&r.edx, name + 4, 4);
  std::memcpy(&r.ecx, name + 8, 4);
  return r;
}

// The defaults describe an Intel family 6 processor without features, so a case names only what
// differs.
struct Processor {
  const char* vendor = "GenuineIntel";
  std::uint32_t family = 6;
  std::uint32_t edx = 0;
  std::uint32_t ecx = 0;
  std::uint32_t logicalPerPackage = 1;
  bool longMode = false;
  std::uint32_t extendedMax = 0x80000008;
  std::uint32_t maxLeaf = 2;
};

void Script(CScriptedCpuid& cpuid, const Processor& p) {
  char name[13] = {};
  // Copying 12 characters into 13 zeroed bytes keeps the terminator, and Vendor accepts only an
  // array of exactly 13.
  std::strncpy(name, p.vendor, 12);
  cpuid.Set(0, Vendor(name, p.maxLeaf));
  // Extended family 0xF0 and extended model 0xF are set to show that they are not read.
  const std::uint32_t eax = 0x0FF00000u | (p.family << 8) | 0x35;
  // Family 15 gives EAX 0x0FF00F35. The family field has four bits, so a larger value would spill
  // into the type bits.
  cpuid.Set(1, {eax, p.logicalPerPackage << 16, p.ecx, p.edx});
  cpuid.Set(0x80000000, {p.extendedMax, 0, 0, 0});
  // Filled even when extendedMax excludes this leaf, so a query that ignored the limit would see
  // the 64-bit flag and fail its case.
  cpuid.Set(0x80000001, {0, 0, 0, p.longMode ? kLongMode : 0});
}

TEST(ProcessorType, ClassifiesEveryKindOfProcessor) {
  struct Case {
    const char* name;
    Processor processor;
    int type;
  };
  // The rows pin down precedence. For Intel family 6, SSE3 and SSSE3 count only with SSE2, and
  // SSSE3 goes before SSE3. Intel family 15 reaches 33 only in 64-bit mode; otherwise the same
  // flags give 8. Other vendors are judged by flags, not family: SSSE3 33, SSE3 66, SSE2 65, SSE
  // 64, else 0. Intel family 4 falls under the same rule.
  const Case cases[] = {
      {"Pentium", {.family = 5}, 1},
      {"Pentium MMX", {.family = 5, .edx = kMmx}, 2},
      {"Pentium Pro", {.family = 6}, 3},
      {"Pentium II", {.family = 6, .edx = kMmx}, 4},
      {"Pentium III", {.family = 6, .edx = kMmx | kSse}, 5},
      {"family 6 with SSE2", {.family = 6, .edx = kMmx | kSse | kSse2}, 9},
      {"family 6 with SSE3", {.family = 6, .edx = kSse | kSse2, .ecx = kSse3}, 10},
      {"family 6 with SSSE3", {.family = 6, .edx = kSse2, .ecx = kSse3 | kSsse3}, 33},
      {"family 6 SSSE3 before SSE3", {.family = 6, .edx = kSse2, .ecx = kSsse3}, 33},
      {"family 6 without SSE2 ignores SSE3", {.family = 6, .edx = kMmx, .ecx = kSse3 | kSsse3}, 4},
      {"Itanium", {.family = 7, .edx = kSse | kSse2}, 16},
      {"family 15 without SSE2", {.family = 15, .edx = kSse, .ecx = kSse3}, 17},
      {"Pentium 4 one logical", {.family = 15, .edx = kSse2 | kHtt, .logicalPerPackage = 1}, 6},
      {"Pentium 4 two logical", {.family = 15, .edx = kSse2 | kHtt, .logicalPerPackage = 2}, 7},
      {"Pentium 4 count without flag", {.family = 15, .edx = kSse2, .logicalPerPackage = 2}, 6},
      {"Prescott 32-bit", {.family = 15, .edx = kSse2, .ecx = kSse3 | kSsse3}, 8},
      {"Prescott 64-bit", {.family = 15, .edx = kSse2, .ecx = kSse3, .longMode = true}, 32},
      {"family 15 SSSE3 64-bit",
       {.family = 15, .edx = kSse2, .ecx = kSse3 | kSsse3, .longMode = true},
       33},
      {"64-bit flag without extended leaf",
       {.family = 15, .edx = kSse2, .ecx = kSse3, .longMode = true, .extendedMax = 0x80000000},
       8},
      {"Intel family 4", {.family = 4}, 0},
      {"Intel family 4 with SSE", {.family = 4, .edx = kSse}, 64},
      {"other vendor family 6 SSE3",
       {.vendor = "AuthenticAMD", .family = 6, .edx = kSse2, .ecx = kSse3},
       66},
      {"other vendor SSSE3", {.vendor = "AuthenticAMD", .family = 15, .ecx = kSsse3}, 33},
      {"other vendor SSE2", {.vendor = "CentaurHauls", .family = 6, .edx = kSse | kSse2}, 65},
      {"other vendor SSE", {.vendor = "CyrixInstead", .family = 6, .edx = kSse}, 64},
      {"other vendor nothing", {.vendor = "AuthenticAMD", .family = 5, .edx = kMmx}, 0},
      {"vendor one letter off", {.vendor = "GenuineIntek", .family = 6, .edx = kSse}, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CScriptedCpuid cpuid;
    Script(cpuid, c.processor);
    EXPECT_EQ(GetProcessorType(), c.type);
    EXPECT_EQ(IsGenuineIntel(), std::string(c.processor.vendor) == "GenuineIntel" ? 1 : 0);
  }
}

TEST(ProcessorType, WithoutCpuidIsZeroAndExecutesNothing) {
  CScriptedCpuid cpuid;
  cpuid.hasCpuid = false;
  // With CPUID available these leaves would give type 33, so the 0 below shows that they are not
  // used.
  Script(cpuid, {.family = 15, .edx = kSse2, .ecx = kSse3 | kSsse3, .longMode = true});
  EXPECT_EQ(IsCpuidSupported(), 0);
  EXPECT_EQ(GetProcessorType(), 0);
  EXPECT_EQ(GetCoreCount(), 1);
  EXPECT_EQ(cpuid.executions, 0);
}

TEST(ProcessorFeatures, FillsEveryWordButTheReservedOne) {
  CScriptedCpuid cpuid;
  cpuid.Set(0, Vendor("GenuineIntel", 4));
  // Family 6, model 0xD, stepping 8, type 2; 16 logical processors.
  cpuid.Set(1, {0x000026D8u, 0x00100800u, kSse3 | kSsse3, kTsc | kMmx | kSse | kSse2 | kHtt});
  // These words are stored unsplit: the first is EAX with its count byte 01, the last is EDX.
  cpuid.Set(2, {0x605B5001u, 0x11223344u, 0x55667788u, 0x007A7000u});
  cpuid.Set(4, {0x1C004121u, 0, 0, 0}, 0);  // cores per package - 1 = 7 in bits 26-31
  cpuid.Set(0x80000000, {0x80000008u, 0, 0, 0});
  cpuid.Set(0x80000001, {0, 0, 0, kLongMode});
  ProcessorFeatures f;
  // A marker that has to survive the call, which must leave this word alone.
  f.reserved = 0xDEADBEEF;
  ReadProcessorFeatures(&f);
  EXPECT_EQ(f.family, 6u);
  EXPECT_EQ(f.stepping, 8u);
  EXPECT_EQ(f.model, 0xDu);
  EXPECT_EQ(f.processorType, 2u);
  EXPECT_EQ(f.featureFlags, kTsc | kMmx | kSse | kSse2 | kHtt);
  EXPECT_EQ(f.cacheDescriptorsFirst, 0x605B5001u);
  EXPECT_EQ(f.cacheDescriptorsLast, 0x007A7000u);
  EXPECT_EQ(f.reserved, 0xDEADBEEFu);
  const std::uint32_t flags[] = {f.mmx,  f.sse,      f.sse2, f.hyperThreading,
                                 f.sse3, f.longMode, f.ssse3};
  for (std::uint32_t flag : flags) EXPECT_EQ(flag, 1u);
  EXPECT_EQ(f.coresPerPackage, 8u);
  EXPECT_EQ(IsTimeStampCounterSupported(), 1);
  EXPECT_EQ(IsMmxSupported(), 1);
  EXPECT_EQ(IsSseSupported(), 1);
  EXPECT_EQ(IsSse2Supported(), 1);
  EXPECT_EQ(IsHyperThreadingSupported(), 1);
  EXPECT_EQ(IsSse3Supported(), 1);
  EXPECT_EQ(Is64BitModeSupported(), 1);
  EXPECT_EQ(IsSsse3Supported(), 1);
  EXPECT_EQ(GetCoresPerPackage(), 8);
  EXPECT_EQ(GetCoreCount(), 8);
  EXPECT_EQ(GetMaxCpuidLeaf(), 4);
}

TEST(ProcessorFeatures, MissingLeavesGiveTheirDefaults) {
  CScriptedCpuid cpuid;
  cpuid.Set(0, Vendor("GenuineIntel", 3));  // no leaf 4
  cpuid.Set(1, {0x00000F00u, 0, 0, 0});
  // Read by mistake, this would give 63 + 1 = 64 cores instead of the default 1.
  cpuid.Set(4, {0xFC000000u, 0, 0, 0}, 0);        // must not be read
  cpuid.Set(0x80000000, {0x80000000u, 0, 0, 0});  // no leaf 0x80000001
  cpuid.Set(0x80000001, {0, 0, 0, kLongMode});
  ProcessorFeatures f{};
  ReadProcessorFeatures(&f);
  EXPECT_EQ(f.coresPerPackage, 1u);
  EXPECT_EQ(f.longMode, 0u);
  EXPECT_EQ(f.family, 15u);
  EXPECT_EQ(GetCoresPerPackage(), 1);
  EXPECT_EQ(Is64BitModeSupported(), 0);
  EXPECT_EQ(IsTimeStampCounterSupported(), 0);
}

TEST(ProcessorFeatures, HighestLeafIsComparedSigned) {
  CScriptedCpuid cpuid;
  // Compared unsigned, this would pass as at least 4, and leaf 4 below would then yield 64 cores.
  cpuid.Set(0, {0x80000004u, 0, 0, 0});  // negative as a signed word: below 4
  cpuid.Set(4, {0xFC000000u, 0, 0, 0}, 0);
  EXPECT_EQ(GetCoresPerPackage(), 1);
}

TEST(CacheDescriptor, EarliestMatchingEntryWins) {
  // Only the low byte of a descriptor counts, so 0x1FF matches a register byte 0xFF. The entry
  // with descriptor 0 ends the table: its 555 is not a result, and the 0x01 entry behind it is out
  // of reach.
  const CacheDescriptorEntry table[] = {{0x2C, 32},  {0x1FF, 99}, {0x50, 7},
                                        {0x7A, 256}, {0, 555},    {0x01, 1}};
  struct Case {
    const char* name;
    CpuidRegisters leaf2;
    const CacheDescriptorEntry* table;
    int result;
  };
  const CacheDescriptorEntry empty[] = {{0, 5}, {0x2C, 6}};
  // The low byte of EAX is the count and must be 1. In the table-order case 0x50 comes first in
  // the registers, yet 0x2C is earlier in the table and gives 32. In the bit 31 case every
  // register holds a listed code, but its top bit voids it.
  const Case cases[] = {
      {"first entry in the last register", {0x00000001, 0, 0, 0x2C000000}, table, 32},
      {"low byte alone is compared", {0x00FF0001, 0, 0, 0}, table, 99},
      {"table order beats register order", {0x00500001, 0x0000007A, 0, 0x2C}, table, 32},
      {"later entry", {0x7A000001, 0, 0, 0}, table, 256},
      {"count is never a descriptor", {0x00000001, 0, 0, 0}, table, -1},
      {"count other than one", {0x2C2C2C02, 0, 0, 0}, table, -1},
      {"registers with bit 31 carry nothing",
       {0x80502C01, 0x8000007A, 0x802C2C2C, 0x80000050},
       table,
       -1},
      {"entries after the end are not read", {0x00000101, 0, 0, 0}, table, -1},
      {"empty table", {0x2C000001, 0, 0, 0}, empty, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CScriptedCpuid cpuid;
    cpuid.Set(2, c.leaf2);
    EXPECT_EQ(LookUpCacheDescriptor(c.table), c.result);
  }
}

TEST(Processor, TheMachineItselfAnswers) {
  // No scripted source: the queries reach the processor running the test, an x86-64 one.
  ASSERT_EQ(IsCpuidSupported(), 1);
  EXPECT_EQ(IsSse2Supported(), 1);
  EXPECT_EQ(Is64BitModeSupported(), 1);
  const int type = GetProcessorType();
  // The types that the table above expects for x86 processors with SSE2. Itanium's 16 is left out
  // because the test runs on x86-64.
  const int sse2Types[] = {6, 7, 8, 9, 10, 32, 33, 65, 66};
  EXPECT_NE(std::find(std::begin(sse2Types), std::end(sse2Types), type), std::end(sse2Types))
      << type;
  EXPECT_GE(GetCoreCount(), 1);
  if (IsTimeStampCounterSupported() == 1) {
    const std::uint64_t first = ReadTimeStampCounter();
    EXPECT_GT(GetTimeStampCounter(), first);
  }
}

}  // namespace
}  // namespace sonvik
