#include "runtime/tasks/bounded_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

}  // namespace
}  // namespace sonvik
