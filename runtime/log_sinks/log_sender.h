#pragma once

#include <ace/SOCK_Stream.h>
#include <ace/Thread_Mutex.h>
#include <ace/Token.h>

#include <atomic>

#include "runtime/net/connection.h"
#include "runtime/tasks/bounded_queue.h"

namespace sonvik {

class CLogRecord;

/// The connected side of a `CLogClient`: a message connection registered with the process-wide
/// ACE reactor for input, so that the reactor notices when the log server closes the connection.
/// The server never answers; whatever it sends is read and dropped.
///
/// Made only by `CLogClient`. The sender owns itself: `handle_close` (called once, by the reactor
/// on whichever thread runs its loop or removes the handler) clears the owner's pointer under the
/// owner's lock, closes the socket and lets the object go. The reactor's reference to the handler
/// keeps it alive while the reactor uses it.
class LogSender : public CConnection {
 public:
  /// Sends on `stream` (already connected; not owned: `handle_close` closes it) the records of
  /// `queue`. `owner` points at the client's pointer to this sender, guarded by `ownerLock`; the
  /// constructor stores itself there, then registers with the reactor, whose thread may close the
  /// sender at once. The creator holds a reference from construction: it looks at
  /// `IsRegistered` (and, when false, calls `handle_close`), then calls `remove_reference`.
  LogSender(ACE_SOCK_Stream& stream, CBoundedQueue<CLogRecord>* queue, LogSender** owner,
            ACE_Thread_Mutex* ownerLock);

  /// Whether the reactor accepted the registration; if not, nothing will tell the sender that
  /// the server went.
  bool IsRegistered() const { return registered_; }

  /// Sends one queued record, if there is one, without a time-out. Returns false when the record
  /// could not go out; the connection has then failed for good (its status is sticky), and the
  /// socket is shut down both ways, so that the server sees the end and the reactor's loop closes
  /// the sender as it does when the server goes. Called with the owner's lock held.
  bool SendNext();

  /// Reads and drops what the server sent, without blocking. Returns -1, so that the reactor
  /// closes the sender, when the server closed the connection or the receive failed.
  int handle_input(ACE_HANDLE handle) override;
  int handle_output(ACE_HANDLE handle) override;
  /// Clears the owner's pointer, shuts down and closes the socket, and releases the owner's
  /// reference. Later calls do nothing.
  int handle_close(ACE_HANDLE handle, ACE_Reactor_Mask mask) override;

 private:
  ~LogSender() override = default;

  CBoundedQueue<CLogRecord>* queue_;
  ACE_Token lock_;
  LogSender** owner_;
  ACE_Thread_Mutex* ownerLock_;
  bool registered_ = false;
  std::atomic<bool> closed_{false};
};

}  // namespace sonvik
