#pragma once

#include <ace/Atomic_Op.h>
#include <ace/Guard_T.h>
#include <ace/Semaphore.h>
#include <ace/Thread_Mutex.h>
#include <ace/Token.h>

#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

namespace sonvik {

/// A ring of `capacity` slots between producers and consumers. T must be default-constructible
/// and assignable. An element is copied (or moved) into its slot; taking it moves it out and
/// resets the slot to a default-constructed T, so what was handed out lives only with its taker
/// and an empty slot holds nothing of it. Every free slot holds a default-constructed element.
///
/// Any number of threads may put and take at once. Two semaphores count the free slots and the
/// stored elements, so waiting costs nothing and a waiting thread holds no lock; one lock
/// serialises the producers and another the consumers, so a put and a take run side by side.
/// Nothing is allocated after construction.
template <typename T>
class CBoundedQueue {
 public:
  /// errno of a non-blocking call that finds the queue full or empty.
  static constexpr int kBusy = EBUSY;

  /// `capacity` must be at least 1.
  explicit CBoundedQueue(int capacity)
      : items_(0, USYNC_THREAD, nullptr, nullptr, kSemaphoreMaximum),
        freeSlots_(static_cast<unsigned int>(capacity), USYNC_THREAD, nullptr, nullptr,
                   kSemaphoreMaximum),
        capacity_(capacity),
        count_(0),
        elements_(static_cast<size_t>(capacity)) {}

  /// Elements still stored are destroyed with the queue; nothing waits for consumers.
  virtual ~CBoundedQueue() = default;
  CBoundedQueue(const CBoundedQueue&) = delete;
  CBoundedQueue& operator=(const CBoundedQueue&) = delete;

  /// Waits without limit for a free slot, then stores a copy of `element`. Should the wait itself
  /// fail (errno is then the system's), nothing is stored.
  virtual void Put(const T& element) {
    if (!WaitFor(freeSlots_)) return;
    Store(element);
  }

  /// Put, moving `element` into the slot instead of copying it.
  void Put(T&& element) {
    if (!WaitFor(freeSlots_)) return;
    Store(std::move(element));
  }

  /// Stores a copy of `element` when a slot is free at once. False, with errno kBusy and nothing
  /// stored, when the queue is full.
  virtual bool TryPut(const T& element) {
    if (!TryFor(freeSlots_)) return false;
    Store(element);
    return true;
  }

  /// Waits without limit for an element, then takes it into `element`. Should the wait itself
  /// fail, `element` is left unchanged.
  void Get(T& element) {
    if (!WaitFor(items_)) return;
    Take(element);
  }

  /// Takes an element into `element` when one is stored. False, with errno kBusy and `element`
  /// unchanged, when the queue is empty.
  bool TryGet(T& element) {
    if (!TryFor(items_)) return false;
    Take(element);
    return true;
  }

  /// Takes and drops elements, without waiting, until none is left.
  void Clear() {
    T dropped;
    while (TryFor(items_)) Take(dropped);
  }

  /// True when no element is stored. Exact only while no put or take is under way.
  bool IsEmpty() const { return count_.value() == 0; }

 private:
  static constexpr int kSemaphoreMaximum = 0x7fffffff;

  // A wait broken by a signal is taken up again: giving up would lose the caller's element.
  static bool WaitFor(ACE_Semaphore& semaphore) {
    while (semaphore.acquire() != 0) {
      if (errno != EINTR) return false;
    }
    return true;
  }

  // The semaphores report an empty count as EAGAIN; callers are told EBUSY.
  static bool TryFor(ACE_Semaphore& semaphore) {
    if (semaphore.tryacquire() == 0) return true;
    if (errno == EAGAIN || errno == ETIME) errno = kBusy;
    return false;
  }

  // Runs after a free slot was acquired.
  template <typename Element>
  void Store(Element&& element) {
    ACE_Guard<ACE_Token> guard(writeLock_);
    elements_[static_cast<size_t>(writeIndex_)] = std::forward<Element>(element);
    writeIndex_ = (writeIndex_ + 1) % capacity_;
    ++count_;
    items_.release();
  }

  // Runs after an element was acquired. The reset matters for a T whose move is a copy: the slot
  // must not go on holding what it handed out (a reply of the server may hold megabytes).
  void Take(T& element) {
    ACE_Guard<ACE_Token> guard(readLock_);
    T& slot = elements_[static_cast<size_t>(readIndex_)];
    element = std::move(slot);
    slot = T();
    readIndex_ = (readIndex_ + 1) % capacity_;
    --count_;
    freeSlots_.release();
  }

  ACE_Token readLock_;
  ACE_Token writeLock_;
  ACE_Semaphore items_;
  ACE_Semaphore freeSlots_;
  const int32_t capacity_;
  ACE_Atomic_Op<ACE_Thread_Mutex, long> count_;
  std::vector<T> elements_;
  int32_t readIndex_ = 0;
  int32_t writeIndex_ = 0;
};

}  // namespace sonvik
