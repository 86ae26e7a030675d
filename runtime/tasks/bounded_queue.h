#pragma once

#include <ace/Atomic_Op.h>
#include <ace/Guard_T.h>
#include <ace/Semaphore.h>
#include <ace/Thread_Mutex.h>
#include <ace/Token.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/tasks/semaphore_wait.h"

namespace sonvik {

/// A ring of `capacity` slots between producers and consumers. T must be copy-constructible and
/// copy-assignable. Putting constructs a copy of the element in its slot; taking assigns it to the
/// taker's element, by a move where T has a safe one (below), and destroys the slot's own, so what
/// was handed out lives only with its taker and a free slot holds no element at all. The queue
/// never default-constructs a T.
///
/// Any number of threads may put and take at once. Two semaphores count the free slots and the
/// stored elements, so waiting costs nothing and a waiting thread holds no lock; one lock
/// serialises the producers and another the consumers, so a put and a take run side by side.
/// Nothing is allocated after construction.
///
/// Whatever T's constructors or assignments throw, the queue stays whole: each stored element
/// comes out once, and every slot comes back.
/// - A put whose copy of the element throws stores nothing and gives its slot back; the exception
///   reaches the caller, whose element is untouched.
/// - A take whose assignment to `element` throws takes nothing: the element stays at the head,
///   whole, for the next take, and the exception reaches the caller with `element` as T's
///   assignment left it. To keep the head whole, the element is moved out only when T's move
///   assignment cannot throw (or T has no copy assignment); otherwise it is copied.
/// - Clear, IsEmpty and the destructor throw nothing (T's destructor must not throw).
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
        slots_(static_cast<size_t>(capacity)) {}

  /// Elements still stored are destroyed with the queue; nothing waits for consumers.
  virtual ~CBoundedQueue() = default;
  CBoundedQueue(const CBoundedQueue&) = delete;
  CBoundedQueue& operator=(const CBoundedQueue&) = delete;

  /// Waits without limit for a free slot, then stores a copy of `element`. Should the wait itself
  /// fail (errno is then the system's), nothing is stored.
  ///
  /// Put and TryPut are the only ways in, and both take the element by const reference, an
  /// rvalue too. So an override of either sees each of its puts once, made through the subclass or
  /// through a reference to this class, and what it hands on to the base's Put or TryPut (a
  /// changed copy as an rvalue too) is stored once, as it is. The price is one copy per put, even
  /// of an element handed over as an rvalue; a take moves it out where that is safe (above). An
  /// overload for rvalues could not tell an override's call of it from a caller's, and so would
  /// either hide a caller's put from the override or run the override again on what it hands on.
  virtual void Put(const T& element) {
    // A wait broken by a signal goes on: giving up would lose the caller's element.
    if (!AcquireThroughSignals(freeSlots_)) return;
    Store(element);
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
    if (!AcquireThroughSignals(items_)) return;
    Take(element);
  }

  /// Takes an element into `element` when one is stored. False, with errno kBusy and `element`
  /// unchanged, when the queue is empty.
  bool TryGet(T& element) {
    if (!TryFor(items_)) return false;
    Take(element);
    return true;
  }

  /// Drops elements, without waiting, until none is left.
  void Clear() {
    while (TryFor(items_)) Drop();
  }

  /// True when no element is stored. Exact only while no put or take is under way.
  bool IsEmpty() const { return count_.value() == 0; }

 private:
  static constexpr int kSemaphoreMaximum = 0x7fffffff;

  // The semaphores report an empty count as EAGAIN; callers are told EBUSY.
  static bool TryFor(ACE_Semaphore& semaphore) {
    if (semaphore.tryacquire() == 0) return true;
    if (errno == EAGAIN || errno == ETIME) errno = kBusy;
    return false;
  }

  // What a take assigns from. A move that may throw is not used where a copy can be: failing
  // part-way, it would leave the head neither whole nor taken.
  static decltype(auto) HandOut(T& stored) {
    if constexpr (std::is_nothrow_move_assignable_v<T> || !std::is_copy_assignable_v<T>) {
      return std::move(stored);
    } else {
      return std::as_const(stored);
    }
  }

  // Runs after a free slot was acquired, which it gives back when the element cannot be made.
  void Store(const T& element) {
    ACE_Guard<ACE_Token> guard(writeLock_);
    std::optional<T>& slot = slots_[static_cast<size_t>(writeIndex_)];
    try {
      slot.emplace(element);
    } catch (...) {
      freeSlots_.release();
      throw;
    }
    writeIndex_ = (writeIndex_ + 1) % capacity_;
    ++count_;
    items_.release();
  }

  // Runs after an element was acquired, which it gives back when the element cannot be handed
  // out. Emptying the slot matters for a T whose move is a copy: the slot must not go on holding
  // what it handed out (a reply of the server may hold megabytes).
  void Take(T& element) {
    ACE_Guard<ACE_Token> guard(readLock_);
    std::optional<T>& slot = slots_[static_cast<size_t>(readIndex_)];
    try {
      element = HandOut(*slot);
    } catch (...) {
      items_.release();
      throw;
    }
    Free(slot);
  }

  // Runs after an element was acquired.
  void Drop() {
    ACE_Guard<ACE_Token> guard(readLock_);
    Free(slots_[static_cast<size_t>(readIndex_)]);
  }

  // Under the read lock.
  void Free(std::optional<T>& slot) {
    slot.reset();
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
  // Slots from the read index up to the write index hold the stored elements; the rest are empty.
  std::vector<std::optional<T>> slots_;
  int32_t readIndex_ = 0;
  int32_t writeIndex_ = 0;
};

}  // namespace sonvik
