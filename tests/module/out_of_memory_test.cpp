// Running out of memory in any host call: this program replaces the global allocation functions,
// which the loaded module uses too, and makes one chosen allocation fail. Every call must then
// return a code (an exception would abort the program), and once the session is destroyed every
// allocation it made must have been freed.

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "tests/module/audio_cases.h"
#include "tests/module/module_fixture.h"
#include "tests/support/fault_countdown.h"

namespace {

// Counts the allocations down to the one that fails.
sonvik::test::FaultCountdown allocations;
std::atomic<long> liveAllocations{0};

void* Allocate(std::size_t size, std::size_t alignment) {
  if (allocations.ShouldFail()) return nullptr;
  size = size == 0 ? 1 : size;
  void* memory =
      alignment <= alignof(std::max_align_t)
          ? std::malloc(size)
          : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  if (memory != nullptr) ++liveAllocations;
  return memory;
}

void Free(void* memory) {
  if (memory == nullptr) return;
  --liveAllocations;
  std::free(memory);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  void* memory = Allocate(size, alignment);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t size) {
  return AllocateOrThrow(size, kPlain);
}
void* operator new[](std::size_t size) {
  return AllocateOrThrow(size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t a) {
  return AllocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, kPlain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(a));
}
void operator delete(void* memory) noexcept {
  Free(memory);
}
void operator delete[](void* memory) noexcept {
  Free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  Free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  Free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  Free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  Free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  Free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  Free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  Free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  Free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  Free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  Free(memory);
}

namespace sonvik::test {
namespace {

// Lets `allowed` allocations of the calls made through Call succeed and fails the next one.
class FailingSession {
 public:
  explicit FailingSession(long allowed) : left_(allowed) {}

  template <typename Body>
  auto Call(Body body) {
    allocations.Arm(left_);
    auto result = body();
    left_ = allocations.Disarm();
    return result;
  }

 private:
  long left_;
};

struct Outcome {
  bool injected = false;  // the failing allocation was reached
  bool allSucceeded = true;
  std::string xml;
};

// One session with a work order, each call checked for the codes it may give.
Outcome RunFailingSession(const LoadedModule& module, long allowed,
                          const std::vector<uint8_t>& pcm) {
  const SiggenInterface& siggen = *module.siggen;
  const WorkorderInterface& workorders = *module.workorder;
  allocations.ForgetInjected();
  FailingSession failing(allowed);
  Outcome outcome;
  auto expectOneOf = [&](uint32_t code, std::vector<uint32_t> allowedCodes, const char* call) {
    EXPECT_NE(std::find(allowedCodes.begin(), allowedCodes.end(), code), allowedCodes.end())
        << call << " gave " << code << " with allocation " << allowed << " failing";
    if (code != allowedCodes.front()) outcome.allSucceeded = false;
  };

  SiggenStatus status;
  CSiggenSession* session = nullptr;
  const uint32_t created =
      failing.Call([&] { return siggen.Create(2, 44100, 16, "", &session, &status); });
  expectOneOf(created, {SiggenOk, SiggenNoMemory}, "Create");
  if (created != SiggenOk) {
    EXPECT_EQ(session, nullptr);
    outcome.injected = allocations.Injected();
    return outcome;
  }
  Workorder* order = nullptr;
  const int32_t made = failing.Call([&] { return workorders.Create(&order, session); });
  expectOneOf(static_cast<uint32_t>(made), {0, static_cast<uint32_t>(-1)}, "WorkorderCreate");
  if (made == 0) {
    const int32_t set = failing.Call(
        [&] { return workorders.Set(order, "field 0", nullptr, "order <7>", nullptr); });
    expectOneOf(static_cast<uint32_t>(set), {0, static_cast<uint32_t>(-1)}, "WorkorderSet");
  }
  constexpr size_t kPiece = 16384;
  // A Write that lost audio makes the rest of the session report it: no result comes of it.
  bool lost = false;
  for (size_t at = 0; at < pcm.size(); at += kPiece) {
    const auto bytes = static_cast<uint32_t>(std::min(kPiece, pcm.size() - at));
    const uint32_t written =
        failing.Call([&] { return siggen.Write(session, pcm.data() + at, bytes, &status); });
    if (lost) {
      expectOneOf(written, {SiggenNoMemory}, "Write after a lost one");
    } else {
      expectOneOf(written, {SiggenOk, SiggenNoMemory}, "Write");
    }
    lost = lost || written == SiggenNoMemory;
  }
  const uint32_t finished =
      failing.Call([&] { return siggen.Write(session, nullptr, 0, &status); });
  if (lost) {
    expectOneOf(finished, {SiggenNoMemory}, "finishing Write after a lost Write");
  } else {
    expectOneOf(finished, {SiggenFinished, SiggenNoMemory}, "finishing Write");
  }
  uint32_t size = 0;
  const uint32_t sized =
      failing.Call([&] { return siggen.GetResultSize(session, &size, &status); });
  // An output can be missing only when the finish said why.
  if (lost) {
    expectOneOf(sized, {SiggenNoResult}, "GetResultSize after a lost Write");
  } else if (finished == SiggenFinished) {
    expectOneOf(sized, {SiggenOk, SiggenNoMemory}, "GetResultSize after the finish");
  } else {
    expectOneOf(sized, {SiggenOk, SiggenNoResult, SiggenNoMemory}, "GetResultSize");
  }
  if (sized == SiggenOk) {
    std::string text(size, '\0');
    expectOneOf(failing.Call([&] { return siggen.GetResult(session, text.data(), size, &status); }),
                {SiggenOk}, "GetResult");
    outcome.xml = text.substr(0, size - 1);
  }
  EXPECT_EQ(failing.Call([&] { return siggen.Destroy(&session, &status); }), SiggenOk);
  if (order != nullptr) {
    EXPECT_EQ(failing.Call([&] { return workorders.Destroy(order); }), 0);
  }
  outcome.injected = allocations.Injected();
  return outcome;
}

using OutOfMemoryTest = ModuleTest;

TEST_F(OutOfMemoryTest, EveryFailingAllocationGivesACodeAndLeaksNothing) {
  const std::vector<uint8_t> pcm = MusicPcm(44100, 16, 2, 1.5);
  // The first session builds what the process keeps for later ones (shared tables).
  const Outcome reference = RunFailingSession(*module_, -1, pcm);
  ASSERT_FALSE(reference.xml.empty());
  const long baseline = liveAllocations;

  long failures = 0;
  for (long allowed = 0;; ++allowed) {
    bool injected = false;
    {
      const Outcome outcome = RunFailingSession(*module_, allowed, pcm);
      injected = outcome.injected;
      // A failure that every call reported as success must not have changed the result.
      if (!injected || outcome.allSucceeded) {
        EXPECT_EQ(WithoutTimeDigits(outcome.xml), WithoutTimeDigits(reference.xml))
            << "allocation " << allowed << " failed unreported";
      }
    }
    EXPECT_EQ(liveAllocations.load(), baseline) << "allocation " << allowed << " failing";
    if (!injected || HasFailure()) break;
    ++failures;
  }
  EXPECT_GT(failures, 20) << "the module's allocations do not reach this program";
  RecordProperty("failed_allocations", std::to_string(failures));
}

}  // namespace
}  // namespace sonvik::test
