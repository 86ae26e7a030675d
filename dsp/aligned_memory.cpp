#include "dsp/aligned_memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace sonvik {
namespace {

// Room below the returned address for the raw address, plus the worst distance to the boundary.
constexpr std::size_t kBlockSlack = sizeof(void*) + kAlignedBlockAlignment;

std::atomic<void* (*)(std::size_t)> heapAllocate{nullptr};
std::atomic<void (*)(void*)> heapRelease{nullptr};

}  // namespace

void* AlignedAlloc(int bytes) {
  if (bytes <= 0) return nullptr;
  // In size_t the slack cannot wrap: the largest int plus 40 is far below SIZE_MAX.
  const std::size_t total = static_cast<std::size_t>(bytes) + kBlockSlack;
  auto* allocate = heapAllocate.load(std::memory_order_relaxed);
  void* raw = allocate != nullptr ? allocate(total) : std::malloc(total);
  if (raw == nullptr) return nullptr;
  const std::uintptr_t rawAddress = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (rawAddress + kBlockSlack - 1) & ~(kAlignedBlockAlignment - 1);
  unsigned char* block = static_cast<unsigned char*>(raw) + (aligned - rawAddress);
  std::memcpy(block - sizeof(void*), &raw, sizeof(void*));
  return block;
}

void AlignedFree(void* block) {
  if (block == nullptr) return;
  void* raw = nullptr;
  std::memcpy(&raw, static_cast<unsigned char*>(block) - sizeof(void*), sizeof(void*));
  auto* release = heapRelease.load(std::memory_order_relaxed);
  if (release != nullptr) {
    release(raw);
  } else {
    std::free(raw);
  }
}

HeapHooks InstallHeapHooks(HeapHooks hooks) {
  HeapHooks previous{heapAllocate.exchange(hooks.allocate), heapRelease.exchange(hooks.release)};
  return previous;
}

}  // namespace sonvik
