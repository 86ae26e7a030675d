#pragma once

#include <ace/Thread_Mutex.h>
#include <ace/Token.h>

#include <cstdint>
#include <memory>

#include "runtime/tasks/basic_task.h"
#include "runtime/tasks/bounded_queue.h"
#include "server/protocol/fingerprint_reply_message_with_meta_data.h"

namespace sonvik {

class CServerCallback;

/// The one thread that calls the user's CServerCallback. The reply handler posts identification
/// replies and connection losses to it; the proxy switches the posting on at each Connect
/// (StartDispatching) and off at DisConnect (StopDispatching).
///
/// Delivery, per connection (from one StartDispatching to the next):
/// - Replies reach OnIdentification in the order posted.
/// - The first loss posted leads to exactly one OnConnectionLost; replies posted after it are
///   ignored, and replies not yet delivered when it was posted are dropped.
/// - After StopDispatching nothing more is delivered, unless a loss was posted before it: that
///   loss is still reported.
/// - Nothing posted for one connection is delivered after the next StartDispatching, and nothing
///   of an old connection drops a new one's replies.
/// A callback already under way when the state changes runs to its end.
///
/// Threads: the Notify operations run on the reactor's event-loop thread, Start and Stop on the
/// thread of Connect and DisConnect, RequestStop on the owner's. They are exclusive among
/// themselves (the dispatch lock); a callback never runs under that lock. NotifyIdentification
/// waits while 100 replies are queued, holding the lock, so a slow callback holds up the reactor.
///
/// The owner opens the task (CBasicTask::open) and, when that succeeded, calls RequestStop and
/// Join before destroying it; the destructor does both for a thread that still runs.
class CServerCallbackThread : public CBasicTask {
 public:
  static constexpr int kQueueCapacity = 100;

  /// `callback` is not owned and must outlive the thread.
  explicit CServerCallbackThread(CServerCallback* callback);
  /// Stops and joins a thread that still runs.
  ~CServerCallbackThread() override;

  /// Begins a new connection's delivery: forgets the last one's loss and stop, drops whatever of
  /// it is still queued.
  void StartDispatching();
  /// Stops delivery and drops what is queued, unless a loss was posted since StartDispatching.
  void StopDispatching();
  /// Posts the loss of the connection, once per connection; later calls do nothing.
  void NotifyConnectionLost();
  /// Posts `reply`, unless a loss was posted or delivery was stopped. A caller that moves its
  /// reply in hands over the results without a copy: the queue shares them with the callback
  /// thread, which frees them once they are delivered.
  void NotifyIdentification(CFingerprintReplyMessageWithMetaData reply);

  /// Asks the thread to end and wakes it; never waits for room in the queue. Returns 0.
  int RequestStop() override;
  /// The thread body: takes item after item and calls the callback. Returns 0.
  int Run() override;

 private:
  /// What travels through the queue: a reply, a loss, or a wake-up for the stop, each stamped
  /// with the connection it belongs to so that nothing of an old one reaches a new one.
  struct Item {
    enum Kind : uint8_t { kWakeUp, kReply, kConnectionLost };

    Kind kind = kWakeUp;
    uint32_t connection = 0;
    /// Shared, so that the queue's copy of an item copies no results; set for kReply only.
    std::shared_ptr<const CFingerprintReplyMessageWithMetaData> reply;
  };

  enum class Action { kDrop, kDeliverReply, kDeliverLoss };

  /// Under the state lock: false while a loss is posted or delivery is stopped; otherwise stamps
  /// `item` as of `kind` for the current connection (a loss also marks the connection lost).
  bool Admit(Item& item, Item::Kind kind);
  /// Decides under the state lock what the item taken calls, and notes a loss as delivered.
  Action Decide(const Item& item);
  void Deliver(Action action, const Item& item);

  ACE_Token dispatchLock_;
  CServerCallback* callback_;

  // The state below is read by the thread body and changed by the dispatching operations, always
  // under stateLock_.
  mutable ACE_Thread_Mutex stateLock_;
  uint32_t connection_ = 0;  ///< counts StartDispatching calls
  bool connectionLost_ = false;
  bool stopped_ = false;
  bool lossDelivered_ = false;

  CBoundedQueue<Item> queue_;
};

}  // namespace sonvik
