/*
 * Replaces the global allocation operators with ones that go through Allocate, where an armed
 * countdown picks the request to refuse. A test arms, runs the code under test, then disarms to
 * learn whether the refusal took place.
 */
#include "tests/fingerprint/chroma/allocation_failure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace sonvik::test {
namespace {

std::atomic<bool> armed{false};
std::atomic<bool> failed{false};
std::atomic<int64_t> remaining{0};

void* Allocate(std::size_t size) {
  // Requests are counted only while armed. With countdown 2 the old values are 2, 1, 0, so the
  // third fails, and disarming lets later ones succeed.
  if (armed.load(std::memory_order_relaxed) && remaining.fetch_sub(1) == 0) {
    armed = false;
    failed = true;
    return nullptr;
  }
  // malloc(0) may return null, which operator new would take for a failure.
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void ArmAllocationFailure(uint64_t countdown) {
  failed = false;
  remaining = static_cast<int64_t>(countdown);
  armed = true;
}

bool DisarmAllocationFailure() {
  armed = false;
  return failed;
}

}  // namespace sonvik::test

void* operator new(std::size_t size) {
  if (void* p = sonvik::test::Allocate(size)) {
    return p;
  }
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return sonvik::test::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return sonvik::test::Allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
