/*
 * Checks a clear request and hands it to one kernel, chosen at compile time by the path's index;
 * the 4-byte kernel of path 0 is here as well. Separately, a cache descriptor table built at
 * compile time lets LargeCacheThreshold turn the processor's reported descriptors into a size in
 * bytes. No state is kept between calls.
 */
#include "dsp/zero_fill.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "dsp/cpu/processor.h"
#include "dsp/path_traits.h"

namespace sonvik {
namespace {

// Leaf-2 descriptors of second- and third-level caches with their size codes, largest size
// first, ended by descriptor 0. A size code c stands for (c >> 4) << ((c & 15) + 18) bytes.
constexpr std::uint8_t LargeCacheSizeTable[] = {
    0x47, 0x15,                                                  // 8 MiB
    0x49, 0x14, 0x29, 0x14, 0x46, 0x14,                          // 4 MiB
    0x25, 0x13, 0x7D, 0x13, 0x85, 0x13, 0x45, 0x13,              // 2 MiB
    0x23, 0x12, 0x87, 0x12, 0x7C, 0x12, 0x78, 0x12, 0x84, 0x12,  // 1 MiB
    0x44, 0x12,                                                  //
    0x22, 0x11, 0x7B, 0x11, 0x86, 0x11, 0x7F, 0x11, 0x83, 0x11,  // 512 KiB
    0x43, 0x11,                                                  //
    0x7A, 0x10, 0x82, 0x10, 0x3C, 0x10, 0x42, 0x10,              // 256 KiB
    0x00};
// The - 1 leaves out the closing 0x00, the one byte without a size code.
constexpr std::size_t kLargeCacheEntries = (sizeof(LargeCacheSizeTable) - 1) / 2;

// The same table as LookUpCacheDescriptor walks it, the result being the size in bytes.
constexpr std::array<CacheDescriptorEntry, kLargeCacheEntries + 1> MakeDescriptorTable() {
  std::array<CacheDescriptorEntry, kLargeCacheEntries + 1> table{};
  for (std::size_t i = 0; i < kLargeCacheEntries; ++i) {
    const std::uint32_t code = LargeCacheSizeTable[2 * i + 1];
    // For descriptor 0x47 with code 0x15: 1 << (5 + 18) = 8388608 bytes, 8 MiB.
    table[i] = {LargeCacheSizeTable[2 * i], (code >> 4) << ((code & 15) + 18)};
  }
  table[kLargeCacheEntries] = {0, 0};
  return table;
}
constexpr auto kLargeCacheDescriptors = MakeDescriptorTable();

}  // namespace

int LargeCacheThreshold() {
  if (IsGenuineIntel() == 0) return kNoCacheDescriptor;
  return LookUpCacheDescriptor(kLargeCacheDescriptors.data());
}

void* ZeroFillKernelWords(void* block, int bytes) {
  auto* p = static_cast<unsigned char*>(block);
  // A negative count would turn into a huge one here; ZeroFill rejects counts below 1 before
  // calling.
  std::size_t left = static_cast<std::size_t>(bytes);
  while (left > 0 && reinterpret_cast<std::uintptr_t>(p) % 4 != 0) {
    *p++ = 0;
    --left;
  }
  const std::uint32_t zero = 0;
  // 70 bytes from an address one past a multiple of 4: three single bytes, two groups of 32, then
  // three single bytes.
  for (std::size_t groups = left / 32; groups > 0; --groups) {
    for (int word = 0; word < 8; ++word) {
      std::memcpy(p, &zero, sizeof zero);
      p += sizeof zero;
    }
  }
  for (left %= 32; left > 0; --left) *p++ = 0;
  return block;
}

template <class Path>
FftStatus ZeroFill(void* block, int bytes) {
  if (block == nullptr) return FftNullPointer;
  if (bytes < 1) return FftBadLength;
  if constexpr (Path::kIndex == 0) {
    ZeroFillKernelWords(block, bytes);
  } else if constexpr (Path::kIndex == 1) {
    // A clear of exactly 20480 bytes already takes the non-temporal kernel.
    if (bytes < kMmxNonTemporalClearBytes) {
      ZeroFillKernelMmx(block, bytes);
    } else {
      ZeroFillKernelMmxNonTemporal(block, bytes);
    }
  } else {
    ZeroFillKernelSse2(block, bytes);
  }
  return FftOk;
}

// The header only declares the template, so callers elsewhere link against these five
// instantiations.
template FftStatus ZeroFill<Path0>(void*, int);
template FftStatus ZeroFill<Path1>(void*, int);
template FftStatus ZeroFill<Path2>(void*, int);
template FftStatus ZeroFill<Path3>(void*, int);
template FftStatus ZeroFill<Path4>(void*, int);

}  // namespace sonvik
