// Choosing the processor path, and the stubs that run the chosen path's operations.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dsp/real_fft.h"
#include "tests/dsp/path_scope.h"
#include "tests/support/scripted_cpuid.h"

namespace sonvik {
namespace {

TEST(SelectProcessorPath, MapsEveryProcessorTypeCode) {
  const PathScope restore(0);
  struct Row {
    int path;
    std::vector<int> codes;
  };
  const Row rows[] = {
      {0, {-1, 0, 1, 2, 3, 4}}, {1, {5, 16, 17, 64}}, {2, {6, 7, 9, 65}},
      {3, {8, 10, 32, 66}},     {4, {33, 34}},
  };
  for (const Row& row : rows) {
    for (int code : row.codes) {
      processorPath.store(row.path == 0 ? 3 : 0);
      EXPECT_EQ(SelectProcessorPath(code), 0) << "code " << code;
      EXPECT_EQ(processorPath.load(), row.path) << "code " << code;
    }
  }
  for (int code : {11, 15, 18, 31, 35, 63, -2, 67, 1000}) {
    processorPath.store(2);
    EXPECT_EQ(SelectProcessorPath(code), ProcessorTypeUnknown) << "code " << code;
    EXPECT_EQ(processorPath.load(), 2) << "code " << code;
  }
}

void ScriptProcessor(CScriptedCpuid& cpuid, const char* vendor, std::uint32_t family,
                     std::uint32_t edx, std::uint32_t ecx) {
  CpuidRegisters leaf0{4, 0, 0, 0};
  std::memcpy(&leaf0.ebx, vendor, 4);
  std::memcpy(&leaf0.edx, vendor + 4, 4);
  std::memcpy(&leaf0.ecx, vendor + 8, 4);
  cpuid.Set(0, leaf0);
  cpuid.Set(1, {family << 8, 0, ecx, edx});
  cpuid.Set(0x80000000, {0x80000000, 0, 0, 0});
}

constexpr std::uint32_t kMmx = 1u << 23;
constexpr std::uint32_t kSse = 1u << 25;
constexpr std::uint32_t kSse2 = 1u << 26;
constexpr std::uint32_t kSsse3 = 1u << 9;

TEST(AutoSelectProcessorPath, SetsThePathInEveryCase) {
  const PathScope restore(3);
  struct Case {
    const char* name;
    bool hasCpuid;
    const char* vendor;
    std::uint32_t family, edx, ecx;
    int path;
    int result;
  };
  const Case cases[] = {
      {"no CPUID", false, "GenuineIntel", 6, 0, 0, 0, ProcessorNotIntel},
      {"Intel family 6, SSE", true, "GenuineIntel", 6, kMmx | kSse, 0, 1, 0},
      {"Intel family 6, SSSE3", true, "GenuineIntel", 6, kMmx | kSse | kSse2, kSsse3, 4, 0},
      {"other vendor, SSE2", true, "AuthenticAMD", 15, kMmx | kSse | kSse2, 0, 2,
       ProcessorNotIntel},
      {"other vendor, nothing", true, "CyrixInstead", 5, 0, 0, 0, ProcessorNotIntel},
  };
  for (const Case& test : cases) {
    CScriptedCpuid cpuid;
    cpuid.hasCpuid = test.hasCpuid;
    ScriptProcessor(cpuid, test.vendor, test.family, test.edx, test.ecx);
    processorPath.store(3);
    EXPECT_EQ(AutoSelectProcessorPath(), test.result) << test.name;
    EXPECT_EQ(processorPath.load(), test.path) << test.name;
  }
}

// Every test puts the path back as it found it, so each starts where the library starts.
TEST(PublicOperations, RunPathZeroBeforeAnySelector) {
  EXPECT_EQ(processorPath.load(), 0);
  ScopedSetup setup(11);
  ASSERT_EQ(setup.status(), FftOk);
  // Path 0's transform of 2048 points needs no work buffer.
  int size = -1;
  EXPECT_EQ(RealFftGetBufferSize(setup.get(), &size), FftOk);
  EXPECT_EQ(size, 0);
  std::vector<float> data(2048, 1.0f);
  ASSERT_EQ(RealFftForwardInPlace(data.data(), setup.get(), nullptr), FftOk);
  EXPECT_EQ(data[0], 2048.0f);
}

// A set-up made on one path is created, sized, transformed and freed by that path's entries.
TEST(PublicOperations, RunTheCurrentPath) {
  for (int path : kPaths) {
    const PathScope scope(path);
    ScopedSetup setup(11);
    ASSERT_EQ(setup.status(), FftOk);
    int size = -1;
    EXPECT_EQ(RealFftGetBufferSize(setup.get(), &size), FftOk);
    EXPECT_EQ(size, path == 0 ? 0 : 8208) << "path " << path;
  }
  EXPECT_EQ(ReturnOneEntry(5), 1);
  int value = 0;
  EXPECT_EQ(StoreOneEntry(&value), 1);
  EXPECT_EQ(value, 1);
}

}  // namespace
}  // namespace sonvik
