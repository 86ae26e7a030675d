/*
 * Works in two phases: one loop turns queued blocks into messages, a second only throws blocks
 * away. Run passes from the first to the second when a send fails or a stop is requested, and does
 * not go back. The running flag, set from each send's status, and the stop request are what both
 * loops and IsRunning go by.
 */
#include "server/send_thread.h"

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <thread>

#include "runtime/log/log.h"
#include "runtime/net/connection.h"
#include "server/protocol/fingerprint_block_message.h"
#include "server/protocol/tagged_message.h"
#include "server/protocol/update_stream_id_message.h"
#include "server/stream_id_text.h"
#include "server/timeout_seconds.h"

namespace sonvik {

// SendLoop copies these arrays as raw bytes by the message's size; with unequal sizes it would
// read past the block's words or drop some.
static_assert(sizeof(CFingerprintBlock::words) == sizeof(CFingerprintBlockMessage::words));

CFingerprintServerProxy::SendThread::SendThread(CBoundedQueue<CFingerprintBlock>* queue,
                                                CStreamIdText* streamId,
                                                const ACE_Time_Value* const* timeout)
    : CBasicTask(1), queue_(queue), timeout_(timeout), streamId_(streamId) {}

CFingerprintServerProxy::SendThread::~SendThread() {
  // The proxy joins the thread at each DisConnect; should it not have, it is done here, while the
  // thread's code still exists.
  if (thr_count() > 0 || IsStopRequested()) {
    if (!IsStopRequested()) {
      RequestStop();
    }
    Join();
  }
}

int CFingerprintServerProxy::SendThread::open(CConnection* connection,
                                              const std::string& streamIdHeard) {
  connection_ = connection;
  streamIdHeard_ = streamIdHeard;
  // Set before the thread starts: SendLoop leaves at once on a false flag, and a later store could
  // overwrite the false of an early failed send.
  running_ = true;
  LogDebug("CFingerprintServerProxy::SendThread::open(pConnection = 0x%" PRIXPTR ")",
           reinterpret_cast<uintptr_t>(connection));
  const int result = CBasicTask::open();
  if (result != 0) {
    // Otherwise IsRunning would go on accepting blocks with no thread to take them.
    running_ = false;
  }
  return result;
}

int CFingerprintServerProxy::SendThread::Run() {
  LogDebug("CFingerprintServerProxy::SendThread::svc(): SendThread started, group id %d", grp_id());
  SendLoop();
  // After a failed send the thread stays to empty the queue, so that a producer is not left
  // waiting on a full one.
  DrainLoop();
  return 0;
}

void CFingerprintServerProxy::SendThread::SendLoop() {
  CFingerprintBlock block;
  // Both messages are reused for every block, so each body field has to be set again before a send
  // or the previous block's value goes out.
  CTaggedMessage<CUpdateStreamIdMessage> update(kTagUpdateStreamId);
  CTaggedMessage<CFingerprintBlockMessage> blockMessage(kTagFingerprintBlock);
  while (!IsStopRequested() && running_) {
    // Get is entered only when a block waits, so that a stop is seen within one sleep.
    if (queue_->IsEmpty()) {
      Sleep();
      continue;
    }
    LogDebug("CFingerprintServerProxy::SendThread::svc()> Sending fingerprint block");
    queue_->Get(block);

    const std::string proxyStreamId = streamId_->Get();
    // With both ids "A", a block of "B" sends an update and sets both to "B"; the next "B" block
    // sends none. If the proxy's id has meanwhile become "C", a "B" block announces "B" again, and
    // a "C" block is announced because the server last heard "B".
    if (block.streamId != proxyStreamId || block.streamId != streamIdHeard_) {
      update.GetBody().SetStreamId(block.streamId);
      streamId_->Set(block.streamId);
      streamIdHeard_ = block.streamId;
      const CommunicationStatus status = Send(update);
      if (status == kCommunicationSuccess) {
        LogDebug("CFingerprintServerProxy::SendThread::svc()> Sending update stream ID completed");
      } else {
        LogError(
            "CFingerprintServerProxy::SendThread::svc() for stream ID '%s'> Communication Error "
            "(Timeout = %d, Error = %s)",
            block.streamId.c_str(), TimeoutSeconds(*timeout_), GetCommunicationStatusText(status));
      }
      KeepSendingIf(status);
    }

    // Sent whatever the update gave: a failed update has failed the connection's sending side,
    // so this send fails the same way without touching the socket.
    CFingerprintBlockMessage& body = blockMessage.GetBody();
    std::memcpy(body.words, block.words, sizeof body.words);
    body.timeStamp = block.timeStamp;
    body.extraValue = block.extraValue;
    const CommunicationStatus status = Send(blockMessage);
    if (status == kCommunicationSuccess) {
      LogDebug("CFingerprintServerProxy::SendThread::svc()> Sending fingerprint block completed");
    } else {
      LogError(
          "CFingerprintServerProxy::SendThread::svc()> for stream ID '%s' Communication Error "
          "(Timeout = %d, Error = %s)",
          block.streamId.c_str(), TimeoutSeconds(*timeout_), GetCommunicationStatusText(status));
    }
    KeepSendingIf(status);
  }
}

void CFingerprintServerProxy::SendThread::DrainLoop() {
  CFingerprintBlock block;
  for (;;) {
    // Both conditions are needed: with a stop requested and two blocks queued, two passes discard
    // them and the third returns. The flag is still true here if the stop came while sends were
    // succeeding.
    if (IsStopRequested() && queue_->IsEmpty()) {
      running_ = false;
      return;
    }
    if (queue_->IsEmpty()) {
      Sleep();
      continue;
    }
    LogDebug("CFingerprintServerProxy::SendThread::svc()> Discarding fingerprint block");
    queue_->Get(block);
    LogDebug("CFingerprintServerProxy::SendThread::svc()> Discarding fingerprint block completed");
  }
}

CommunicationStatus CFingerprintServerProxy::SendThread::Send(const CSerializable& message) {
  return connection_->Send(message, *timeout_);
}

void CFingerprintServerProxy::SendThread::KeepSendingIf(CommunicationStatus status) {
  // Assigns rather than only clears, so after an update and its block the block's status decides.
  running_ = status == kCommunicationSuccess;
}

bool CFingerprintServerProxy::SendThread::WaitForEnd(
    std::chrono::steady_clock::time_point deadline) const {
  // The thread count is checked before the deadline, so an ended thread gives true even when the
  // deadline has passed. A false answer can come about one 10 ms poll late.
  while (thr_count() > 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kEndPollMilliseconds));
  }
  return true;
}

// Bounds how late an idle thread notices work: a block queued just after the check waits about 100
// ms, and so does a stop.
void CFingerprintServerProxy::SendThread::Sleep() {
  std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMilliseconds));
}

}  // namespace sonvik
