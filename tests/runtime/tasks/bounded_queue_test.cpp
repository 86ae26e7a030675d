#include "runtime/tasks/bounded_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/fault_countdown.h"

namespace sonvik {
namespace {

TEST(BoundedQueue, TryPutStopsAtTheCapacityWithBusy) {
  CBoundedQueue<int> queue(10);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(queue.TryPut(i)) << i;
  errno = 0;
  EXPECT_FALSE(queue.TryPut(10));
  EXPECT_EQ(errno, 16);
  int taken = -1;
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(queue.TryGet(taken));
    EXPECT_EQ(taken, i);
  }
  EXPECT_TRUE(queue.IsEmpty());
}

TEST(BoundedQueue, TryGetOnAnEmptyQueueLeavesTheElementAlone) {
  CBoundedQueue<int> queue(3);
  int element = 42;
  errno = 0;
  EXPECT_FALSE(queue.TryGet(element));
  EXPECT_EQ(errno, 16);
  EXPECT_EQ(element, 42);
}

TEST(BoundedQueue, KeepsOrderAcrossTheWrapOfItsIndices) {
  CBoundedQueue<int> queue(3);
  int next = 0;
  int expected = 0;
  for (int round = 0; round < 10; ++round) {
    queue.Put(next++);
    queue.Put(next++);
    int taken = -1;
    queue.Get(taken);
    EXPECT_EQ(taken, expected++);
    queue.Get(taken);
    EXPECT_EQ(taken, expected++);
  }
  EXPECT_TRUE(queue.IsEmpty());
}

TEST(BoundedQueue, ClearDropsEverythingAndFreesEverySlot) {
  CBoundedQueue<int> queue(5);
  for (int i = 0; i < 3; ++i) queue.Put(i);
  EXPECT_FALSE(queue.IsEmpty());
  queue.Clear();
  EXPECT_TRUE(queue.IsEmpty());
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(queue.TryPut(i));
  EXPECT_FALSE(queue.TryPut(5));
  int taken = -1;
  queue.Get(taken);
  EXPECT_EQ(taken, 0);
}

TEST(BoundedQueue, ABlockedGetReturnsOnceAnotherThreadPuts) {
  CBoundedQueue<int> queue(2);
  std::atomic<bool> returned{false};
  int taken = -1;
  std::thread consumer([&] {
    queue.Get(taken);
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned.load());
  queue.Put(7);
  consumer.join();
  EXPECT_EQ(taken, 7);
}

TEST(BoundedQueue, ABlockedPutReturnsOnceAnotherThreadTakes) {
  CBoundedQueue<int> queue(1);
  queue.Put(1);
  std::atomic<bool> returned{false};
  std::thread producer([&] {
    queue.Put(2);
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned.load());
  int taken = -1;
  queue.Get(taken);
  producer.join();
  EXPECT_EQ(taken, 1);
  queue.Get(taken);
  EXPECT_EQ(taken, 2);
}

TEST(BoundedQueue, ManyProducersAndConsumersLoseAndRepeatNothing) {
  constexpr int kProducers = 4;
  constexpr int kConsumers = 4;
  constexpr int kPerProducer = 20000;
  constexpr int kEnd = -1;
  CBoundedQueue<int> queue(16);
  std::vector<std::atomic<int>> seen(kProducers * kPerProducer);

  std::vector<std::thread> consumers;
  consumers.reserve(kConsumers);
  for (int c = 0; c < kConsumers; ++c) {
    consumers.emplace_back([&, c] {
      for (int n = 0;; ++n) {
        int value = kEnd;
        // Half the consumers mix in the non-blocking take, retrying when the queue is empty.
        if (c % 2 == 1 && n % 2 == 1) {
          while (!queue.TryGet(value)) std::this_thread::yield();
        } else {
          queue.Get(value);
        }
        if (value == kEnd) return;
        seen[static_cast<size_t>(value)].fetch_add(1);
      }
    });
  }
  std::vector<std::thread> producers;
  producers.reserve(kProducers);
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kPerProducer; ++i) {
        const int value = p * kPerProducer + i;
        if (p % 2 == 1 && i % 2 == 1) {
          while (!queue.TryPut(value)) std::this_thread::yield();
        } else {
          queue.Put(value);
        }
      }
    });
  }
  for (std::thread& producer : producers) producer.join();
  for (int c = 0; c < kConsumers; ++c) queue.Put(kEnd);
  for (std::thread& consumer : consumers) consumer.join();

  int lost = 0;
  int repeated = 0;
  for (const std::atomic<int>& count : seen) {
    if (count.load() == 0) ++lost;
    if (count.load() > 1) ++repeated;
  }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(repeated, 0);
  EXPECT_TRUE(queue.IsEmpty());
}

// Elements are copied in and out by assignment, so a queue of texts owns its copies.
TEST(BoundedQueue, HoldsCopiesOfItsElements) {
  CBoundedQueue<std::string> queue(2);
  std::string text = "first";
  queue.Put(text);
  text = "changed";
  std::string taken;
  queue.Get(taken);
  EXPECT_EQ(taken, "first");
}

// An element that knows how many copies of it live: each copy shares one token. Like the records
// the system queues, it declares its copies and so has no move of its own.
struct Counted {
  Counted() = default;
  explicit Counted(std::shared_ptr<const int> value) : token(std::move(value)) {}
  Counted(const Counted&) = default;
  Counted& operator=(const Counted&) = default;
  ~Counted() = default;

  std::shared_ptr<const int> token;
};

// A queue that kept what it handed out would keep replies of megabytes alive after delivery.
TEST(BoundedQueue, KeepsNoCopyOfWhatItHandedOut) {
  constexpr int kCapacity = 4;
  CBoundedQueue<Counted> queue(kCapacity);
  const auto token = std::make_shared<const int>(7);
  const auto copiesBesidesOurs = [&] { return token.use_count() - 1; };

  // Twice round the ring, so that every slot has been filled and taken from.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < kCapacity; ++i) queue.Put(Counted(token));
    EXPECT_EQ(copiesBesidesOurs(), kCapacity);
    {
      Counted taken;
      queue.Get(taken);
      EXPECT_EQ(taken.token, token);
      EXPECT_EQ(copiesBesidesOurs(), kCapacity);
      ASSERT_TRUE(queue.TryGet(taken));
      EXPECT_EQ(copiesBesidesOurs(), kCapacity - 1);
    }
    EXPECT_EQ(copiesBesidesOurs(), kCapacity - 2);
    queue.Clear();
    EXPECT_EQ(copiesBesidesOurs(), 0);
  }
  const Counted kept(token);
  EXPECT_TRUE(queue.TryPut(kept));
  Counted taken;
  queue.Get(taken);
  EXPECT_EQ(copiesBesidesOurs(), 2);
  taken = Counted();
  EXPECT_EQ(copiesBesidesOurs(), 1);
}

// A queue that watches what is put into it, as a subclass may.
class WatchedQueue : public CBoundedQueue<std::string> {
 public:
  using CBoundedQueue::CBoundedQueue;
  void Put(const std::string& element) override {
    seen.push_back(element);
    CBoundedQueue::Put(element);
  }

  std::vector<std::string> seen;
};

TEST(BoundedQueue, ASubclassSeesEveryPutMadeThroughTheBase) {
  WatchedQueue watched(4);
  CBoundedQueue<std::string>& queue = watched;
  std::string text = "lvalue";
  const std::string constant = "constant";
  std::string moved = "moved";
  queue.Put(text);
  queue.Put(constant);
  queue.Put(std::string("temporary"));
  queue.Put(std::move(moved));  // NOLINT(performance-move-const-arg): as a caller may write it

  const std::vector<std::string> expected = {"lvalue", "constant", "temporary", "moved"};
  EXPECT_EQ(watched.seen, expected);
  for (const std::string& want : expected) {
    std::string taken;
    ASSERT_TRUE(queue.TryGet(taken));
    EXPECT_EQ(taken, want);
  }
}

// A queue that stores a changed copy of each element, written the plain way: the override hands
// its copy on to the base as an rvalue.
class StampingQueue : public CBoundedQueue<std::string> {
 public:
  using CBoundedQueue::CBoundedQueue;
  void Put(const std::string& element) override {
    ++puts;
    std::string stamped = "<" + element + ">";
    // NOLINTNEXTLINE(performance-move-const-arg): the plain way to hand a copy on.
    CBoundedQueue::Put(std::move(stamped));
  }

  int puts = 0;
};

// Stamped twice would read "<<...>>"; an override that reached itself again would not return.
TEST(BoundedQueue, AnOverrideThatHandsOnAChangedCopyStoresItOnce) {
  StampingQueue stamping(8);
  CBoundedQueue<std::string>& base = stamping;
  std::string text = "subclass lvalue";
  stamping.Put(text);
  stamping.Put(std::string("subclass temporary"));
  std::string baseText = "base lvalue";
  base.Put(baseText);
  base.Put(std::string("base temporary"));

  const std::vector<std::string> expected = {"<subclass lvalue>", "<subclass temporary>",
                                             "<base lvalue>", "<base temporary>"};
  EXPECT_EQ(stamping.puts, static_cast<int>(expected.size()));
  std::vector<std::string> stored;
  std::string taken;
  while (base.TryGet(taken)) stored.push_back(taken);
  EXPECT_EQ(stored, expected);
}

// Counts its copies; its moves cannot throw, like the reply the server client queues.
struct MoveCounted {
  MoveCounted() = default;
  explicit MoveCounted(std::shared_ptr<int> counter) : copies(std::move(counter)) {}
  MoveCounted(const MoveCounted& other) : copies(other.copies) { ++*copies; }
  MoveCounted& operator=(const MoveCounted& other) {
    if (this != &other) {
      copies = other.copies;
      ++*copies;
    }
    return *this;
  }
  MoveCounted(MoveCounted&&) noexcept = default;
  MoveCounted& operator=(MoveCounted&&) noexcept = default;
  ~MoveCounted() = default;

  std::shared_ptr<int> copies;
};

TEST(BoundedQueue, AnElementThatMovesIsCopiedInOnceAndMovedOut) {
  CBoundedQueue<MoveCounted> queue(2);
  const auto copies = std::make_shared<int>(0);
  for (int round = 0; round < 3; ++round) {
    queue.Put(MoveCounted(copies));
    MoveCounted taken;
    queue.Get(taken);
    EXPECT_EQ(taken.copies, copies);
  }
  EXPECT_EQ(*copies, 3) << "one copy for each put, none for a take";
}

// An element that can be copied and not moved; the queue copies it in and out.
struct Unmovable {
  Unmovable() = default;
  explicit Unmovable(int initial) : value(initial) {}
  Unmovable(const Unmovable&) = default;
  Unmovable& operator=(const Unmovable&) = default;
  Unmovable(Unmovable&&) = delete;
  Unmovable& operator=(Unmovable&&) = delete;
  ~Unmovable() = default;

  int value = 0;
};

TEST(BoundedQueue, AnElementWithoutMovesIsCopiedThroughEveryOperation) {
  CBoundedQueue<Unmovable> queue(3);
  const Unmovable first(1);
  queue.Put(first);
  queue.Put(Unmovable(2));
  EXPECT_TRUE(queue.TryPut(Unmovable(3)));
  Unmovable taken;
  queue.Get(taken);
  EXPECT_EQ(taken.value, 1);
  ASSERT_TRUE(queue.TryGet(taken));
  EXPECT_EQ(taken.value, 2);
  queue.Clear();
  EXPECT_TRUE(queue.IsEmpty());
  EXPECT_FALSE(queue.TryGet(taken));
  EXPECT_EQ(taken.value, 2);
}

// The operations of an element that may be told to fail.
enum class Operation {
  kDefaultConstruct,
  kCopyConstruct,
  kMoveConstruct,
  kCopyAssign,
  kMoveAssign
};

struct InjectedFault : std::exception {};

// The one operation that fails, at the call the countdown chooses.
Operation failingOperation = Operation::kDefaultConstruct;
test::FaultCountdown failingCall;

void MayFail(Operation operation) {
  if (operation == failingOperation && failingCall.ShouldFail()) throw InjectedFault();
}

// An element whose operations fail on command. A copy fails before it changes anything; a move
// fails part-way, having taken the value from its source, as a user's move that throws may.
// Copies share the token, so that what the queue keeps can be counted.
struct Armed {
  static constexpr int kNothing = -1;

  Armed() : value((MayFail(Operation::kDefaultConstruct), kNothing)) {}
  Armed(int initial, std::shared_ptr<const int> shared)
      : value(initial), token(std::move(shared)) {}
  Armed(const Armed& other)
      : value((MayFail(Operation::kCopyConstruct), other.value)), token(other.token) {}
  // NOLINTNEXTLINE(performance-noexcept-move-constructor): it throws on command.
  Armed(Armed&& other)
      : value(std::exchange(other.value, kNothing)),
        token((MayFail(Operation::kMoveConstruct), std::move(other.token))) {}
  Armed& operator=(const Armed& other) {
    MayFail(Operation::kCopyAssign);
    if (this != &other) {
      value = other.value;
      token = other.token;
    }
    return *this;
  }
  // It throws on command.
  // NOLINTNEXTLINE(bugprone-exception-escape,performance-noexcept-move-constructor)
  Armed& operator=(Armed&& other) {
    value = std::exchange(other.value, kNothing);
    MayFail(Operation::kMoveAssign);
    token = std::move(other.token);
    return *this;
  }
  ~Armed() = default;

  int value;
  std::shared_ptr<const int> token;
};

struct FaultCase {
  Operation operation;
  int call;  // counted from 1 among the calls of that operation
};

class BoundedQueueFaults : public testing::TestWithParam<FaultCase> {};

// Every operation of the queue runs while one element operation fails once. Whatever fails, the
// elements that were accepted come out once each and in order, a take that fails hands nothing
// out, every slot comes back, and the queue keeps nothing of any element.
TEST_P(BoundedQueueFaults, EachElementComesOutOnceAndEverySlotComesBack) {
  constexpr int kCapacity = 2;
  constexpr int kRounds = 8;
  const auto token = std::make_shared<const int>(0);
  std::vector<int> accepted;
  std::vector<int> taken;
  int faults = 0;
  const auto survives = [&](const std::function<void()>& operation) {
    try {
      operation();
      return true;
    } catch (const InjectedFault&) {
      ++faults;
      return false;
    }
  };
  {
    CBoundedQueue<Armed> queue(kCapacity);
    const Armed first(1, token);
    Armed out;
    failingOperation = GetParam().operation;
    failingCall.Arm(GetParam().call - 1);

    if (survives([&] { queue.Put(first); })) accepted.push_back(1);
    if (survives([&] { queue.Put(Armed(2, token)); })) accepted.push_back(2);
    // The blocking take runs only while an element is stored, and so cannot wait forever.
    if (!accepted.empty()) {
      if (survives([&] { queue.Get(out); })) {
        taken.push_back(out.value);
      } else {
        EXPECT_EQ(out.value, Armed::kNothing) << "a failed Get handed an element out";
      }
    }
    for (int round = 0; round < kRounds; ++round) {
      out.value = Armed::kNothing;
      bool got = false;
      if (!survives([&] { got = queue.TryGet(out); })) {
        EXPECT_EQ(out.value, Armed::kNothing) << "a failed TryGet handed an element out";
        continue;
      }
      if (!got) break;
      taken.push_back(out.value);
    }
    survives([&] { queue.TryPut(Armed(3, token)); });
    survives([&] { queue.TryPut(Armed(4, token)); });
    for (int round = 0; round < kRounds && !survives([&] { queue.Clear(); }); ++round) {
    }
    failingCall.Disarm();

    // Every slot is free again: the queue takes exactly its capacity, and hands it back in order.
    std::vector<int> refill;
    for (int i = 0; i <= kCapacity; ++i) {
      if (queue.TryPut(Armed(10 + i, token))) refill.push_back(10 + i);
    }
    std::vector<int> drained;
    while (queue.TryGet(out)) drained.push_back(out.value);
    EXPECT_EQ(drained, refill);
    EXPECT_EQ(refill.size(), static_cast<size_t>(kCapacity)) << "free slots";
    EXPECT_TRUE(queue.IsEmpty());
    out = Armed();
    EXPECT_EQ(token.use_count(), 2) << "only the test's first element holds the token";
  }
  EXPECT_EQ(taken, accepted) << faults << " faults";
}

std::vector<FaultCase> EveryOperationAtEachOfItsFirstCalls() {
  constexpr int kCalls = 4;
  std::vector<FaultCase> cases;
  for (Operation operation :
       {Operation::kDefaultConstruct, Operation::kCopyConstruct, Operation::kMoveConstruct,
        Operation::kCopyAssign, Operation::kMoveAssign}) {
    for (int call = 1; call <= kCalls; ++call) cases.push_back({operation, call});
  }
  return cases;
}

std::string NameOf(const testing::TestParamInfo<FaultCase>& info) {
  static const char* const kNames[] = {"DefaultConstruct", "CopyConstruct", "MoveConstruct",
                                       "CopyAssign", "MoveAssign"};
  return std::string(kNames[static_cast<int>(info.param.operation)]) + "Call" +
         std::to_string(info.param.call);
}

INSTANTIATE_TEST_SUITE_P(ThrowingElement, BoundedQueueFaults,
                         testing::ValuesIn(EveryOperationAtEachOfItsFirstCalls()), NameOf);

}  // namespace
}  // namespace sonvik
