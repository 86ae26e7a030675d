// Aligned blocks, the zero fill of each path and the cache size that decides non-temporal clears.

#include "dsp/aligned_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dsp/path_traits.h"
#include "dsp/zero_fill.h"
#include "tests/dsp/heap_script.h"
#include "tests/support/scripted_cpuid.h"

namespace sonvik {
namespace {

TEST(AlignedAlloc, BlocksStartOn32BytesAndKeepTheirRawAddress) {
  CHeapScript heap;
  // Sizes of 0 and below give null without reaching the heap.
  EXPECT_EQ(AlignedAlloc(0), nullptr);
  EXPECT_EQ(AlignedAlloc(-5), nullptr);
  EXPECT_EQ(heap.requests(), 0);
  AlignedFree(nullptr);
  EXPECT_EQ(heap.releases(), 0);
  for (int bytes : {1, 31, 80, 4096}) {
    void* block = AlignedAlloc(bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 32, 0u);
    // Filling every requested byte would destroy the raw address if it were kept inside the block,
    // and live() would then not return to 0.
    std::memset(block, 0xCD, static_cast<std::size_t>(bytes));
    AlignedFree(block);
  }
  EXPECT_EQ(heap.live(), 0u);
  // Requests are numbered from 0, so after the four allocations above requests() is 4, the index
  // of the next one.
  heap.FailRequest(heap.requests());
  EXPECT_EQ(AlignedAlloc(64), nullptr);
}

TEST(AlignedAlloc, TheLargestRequestDoesNotWrap) {
  CHeapScript heap;
  // Failing the first request avoids really reserving 2 GiB. The script records the size before it
  // fails, so lastRequest() still has it.
  heap.FailRequest(0);
  EXPECT_EQ(AlignedAlloc(INT32_MAX), nullptr);
  // The heap is asked for more than was requested, not for a wrapped small size.
  EXPECT_GT(heap.lastRequest(), std::size_t{INT32_MAX});
}

// The block starts 16 to 31 bytes into a 320-byte buffer and ends before byte 231, so guard bytes
// remain on both sides. Sixteen consecutive offsets cover every alignment within 16 bytes.
template <class Path>
void ExpectExactClears() {
  std::vector<unsigned char> memory(256 + 64);
  for (int offset = 0; offset < 16; ++offset) {
    for (int bytes = 1; bytes <= 200; ++bytes) {
      std::fill(memory.begin(), memory.end(), 0xEE);
      unsigned char* block = memory.data() + 16 + offset;
      ASSERT_EQ(ZeroFill<Path>(block, bytes), FftOk);
      for (std::size_t i = 0; i < memory.size(); ++i) {
        const bool inside = memory.data() + i >= block && memory.data() + i < block + bytes;
        ASSERT_EQ(memory[i], inside ? 0 : 0xEE)
            << "path " << Path::kIndex << " offset " << offset << " bytes " << bytes;
      }
    }
  }
}

TEST(ZeroFill, EveryPathClearsExactlyTheBytesAskedFor) {
  ExpectExactClears<Path0>();
  ExpectExactClears<Path1>();
  ExpectExactClears<Path2>();
  ExpectExactClears<Path3>();
  ExpectExactClears<Path4>();
}

TEST(ZeroFill, RejectsANullBlockFirstThenABadLength) {
  unsigned char byte = 7;
  // Both arguments are bad here, so the answer shows that the pointer is tested before the length.
  EXPECT_EQ(ZeroFill<Path4>(nullptr, 0), FftNullPointer);
  EXPECT_EQ(ZeroFill<Path0>(nullptr, 5), FftNullPointer);
  EXPECT_EQ(ZeroFill<Path1>(&byte, 0), FftBadLength);
  EXPECT_EQ(ZeroFill<Path2>(&byte, -3), FftBadLength);
  EXPECT_EQ(byte, 7);
}

// Leaf 0 returns the vendor's letters in EBX, EDX, ECX order. Twelve bytes are copied, so vendor
// must be at least that long.
void ScriptCaches(CScriptedCpuid& cpuid, const char* vendor, std::uint32_t descriptors) {
  CpuidRegisters leaf0{4, 0, 0, 0};
  std::memcpy(&leaf0.ebx, vendor, 4);
  std::memcpy(&leaf0.edx, vendor + 4, 4);
  std::memcpy(&leaf0.ecx, vendor + 8, 4);
  cpuid.Set(0, leaf0);
  // Count 1 in the low byte of EAX; the descriptors in EDX.
  cpuid.Set(2, {0x00000001, 0, 0, descriptors});
}

TEST(ZeroFill, LargestReportedCacheDecidesNonTemporalClears) {
  struct Case {
    const char* vendor;
    std::uint32_t descriptors;
    int threshold;
  };
  // Each nonzero byte of descriptors is one code. 0x4700007D lists 0x47 and 0x7D, and the 8 MiB of
  // the first wins over the 2 MiB of the second. The answer is -1 where no size applies, as for
  // the other vendor.
  const Case cases[] = {
      {"GenuineIntel", 0x00007D2C, 2 << 20},  // 0x7D: 2 MiB
      {"GenuineIntel", 0x0042007D, 2 << 20},  // the larger listed size wins
      {"GenuineIntel", 0x00000042, 256 << 10}, {"GenuineIntel", 0x4700007D, 8 << 20},
      {"GenuineIntel", 0x0000002C, -1},  // no listed cache
      {"AuthenticAMD", 0x00007D00, -1},
  };
  for (const Case& test : cases) {
    CScriptedCpuid cpuid;
    ScriptCaches(cpuid, test.vendor, test.descriptors);
    EXPECT_EQ(LargeCacheThreshold(), test.threshold) << test.vendor << " " << test.descriptors;
  }
  // A clear that takes the non-temporal stores still clears exactly its bytes.
  CScriptedCpuid cpuid;
  // Descriptor 0x42 puts the threshold at 256 KiB, far below the 3 MiB cleared next.
  ScriptCaches(cpuid, "GenuineIntel", 0x42);
  std::vector<unsigned char> memory((3 << 20) + 64, 0xEE);
  const int bytes = 3 << 20;
  ASSERT_EQ(ZeroFill<Path4>(memory.data() + 5, bytes), FftOk);
  EXPECT_EQ(memory[4], 0xEE);
  EXPECT_EQ(memory[5 + bytes], 0xEE);
  for (int i = 5; i < 5 + bytes; ++i) ASSERT_EQ(memory[i], 0) << "byte " << i;
  ASSERT_EQ(ZeroFill<Path1>(memory.data() + 3, kMmxNonTemporalClearBytes + 11), FftOk);
  EXPECT_EQ(memory[2], 0xEE);
}

}  // namespace
}  // namespace sonvik
