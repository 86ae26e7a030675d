#pragma once

#include <ace/Time_Value.h>

#include <atomic>
#include <chrono>
#include <string>

#include "runtime/streams/communication_status.h"
#include "runtime/tasks/basic_task.h"
#include "runtime/tasks/bounded_queue.h"
#include "server/fingerprint_server_proxy.h"
#include "storage/blocks/fingerprint_block.h"

namespace sonvik {

class CConnection;
class CStreamIdText;

/// The proxy's send thread: takes the queued blocks in order and sends each as a block message,
/// preceded by a stream id update whenever the block's stream id differs from the proxy's stream
/// id or from the one the server last heard. After the first failed send it sends nothing more and
/// only discards what arrives, until it is asked to stop; blocks still queued at the stop are
/// discarded, not sent.
///
/// The proxy owns the queue, the stream id and the time-out, and opens the thread anew for each
/// connection after emptying the queue. `IsRunning` may be read from any thread.
class CFingerprintServerProxy::SendThread : public CBasicTask {
 public:
  /// The three pointers are the proxy's and outlive the thread; the time-out pointer is read at
  /// each send.
  SendThread(CBoundedQueue<CFingerprintBlock>* queue, CStreamIdText* streamId,
             const ACE_Time_Value* const* timeout);
  /// Stops and joins a thread that still runs.
  ~SendThread() override;

  /// Starts the thread on `connection` (not owned, alive until the thread is joined), the server
  /// having last heard of `streamIdHeard`. Returns 0, or what CBasicTask::open gave, with
  /// `IsRunning` false, when the thread could not be started.
  int open(CConnection* connection, const std::string& streamIdHeard);

  /// Blocks are taken: from open until a send fails or a stop is requested. Refusing blocks from
  /// the stop request on is what lets the thread's discarding end while another thread keeps
  /// handing blocks over.
  bool IsRunning() const { return running_.load() && !IsStopRequested(); }

  /// Waits until the thread has ended (its Join then returns at once) or `deadline` has passed;
  /// true in the first case.
  bool WaitForEnd(std::chrono::steady_clock::time_point deadline) const;

  int Run() override;

 private:
  using CBasicTask::open;

  static constexpr int kIdleSleepMilliseconds = 100;
  static constexpr int kEndPollMilliseconds = 10;

  void SendLoop();
  void DrainLoop();
  /// Sends `message` with the current time-out.
  CommunicationStatus Send(const CSerializable& message);
  /// Sending stays allowed only when the last send went out. Called after the send's log line,
  /// so that whoever sees blocks refused finds the reason in the log.
  void KeepSendingIf(CommunicationStatus status);
  static void Sleep();

  CBoundedQueue<CFingerprintBlock>* queue_;
  CConnection* connection_ = nullptr;
  const ACE_Time_Value* const* timeout_;
  std::atomic<bool> running_{false};
  CStreamIdText* streamId_;
  /// The stream id that the server last heard: from the session request, then from each update.
  /// Only the thread touches it while it runs.
  std::string streamIdHeard_;
};

}  // namespace sonvik
