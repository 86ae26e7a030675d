#include "server/reply_handler.h"

#include <ace/OS_NS_sys_socket.h>
#include <ace/Reactor.h>

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <thread>
#include <utility>

#include "runtime/log/log.h"
#include "runtime/net/connection.h"
#include "server/server_callback_thread.h"
#include "server/stream_id_text.h"
#include "server/timeout_seconds.h"

namespace sonvik {

CFingerprintServerProxy::CReplyHandler::CReplyHandler(CServerCallback* callback,
                                                      CServerCallbackThread* callbackThread,
                                                      const ACE_Time_Value* const* timeout,
                                                      CStreamIdText* streamId, ACE_Reactor* reactor)
    : ACE_Event_Handler(nullptr, 0),
      CTaggedMessageHandler(kTagIdentificationReply),
      callback_(callback),
      callbackThread_(callbackThread),
      timeout_(timeout),
      streamId_(streamId) {
  this->reactor(reactor);
}

CFingerprintServerProxy::CReplyHandler::~CReplyHandler() = default;

int CFingerprintServerProxy::CReplyHandler::Open(CConnection* connection) {
  LogDebug("CFingerprintServerProxy::CReplyHandler::Open(pConnection = 0x%" PRIXPTR ")",
           reinterpret_cast<uintptr_t>(connection));
  connection_ = connection;
  stopping_ = false;
  running_ = true;
  const int result =
      reactor()->register_handler(connection->get_handle(), this, ACE_Event_Handler::READ_MASK);
  if (result != 0) {
    running_ = false;
  }
  return result;
}

int CFingerprintServerProxy::CReplyHandler::Shutdown() {
  LogDebug("CFingerprintServerProxy::CReplyHandler::Shutdown()");
  if (running_) {
    stopping_ = true;
    // The reactor holds its lock over a read under way and takes the handler off only after it;
    // with the reading side ended, that read returns at once instead of when the server pleases.
    // A socket already gone makes the call fail, which changes nothing.
    (void)ACE_OS::shutdown(connection_->get_handle(), ACE_SHUTDOWN_READ);
    // The result tells nothing more: a handler that the reactor has just closed is simply gone.
    reactor()->remove_handler(this, ACE_Event_Handler::READ_MASK);
  }
  return 0;
}

int CFingerprintServerProxy::CReplyHandler::Synch() {
  LogDebug("CFingerprintServerProxy::CReplyHandler::Synch()");
  while (running_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kSynchPollMilliseconds));
  }
  LogDebug("CFingerprintServerProxy::CReplyHandler::Synch()> completed ");
  return 0;
}

ACE_HANDLE CFingerprintServerProxy::CReplyHandler::get_handle() const {
  return connection_ == nullptr ? ACE_INVALID_HANDLE : connection_->get_handle();
}

int CFingerprintServerProxy::CReplyHandler::handle_input(ACE_HANDLE handle) {
  LogTrace("CFingerprintServerProxy::CReplyHandler::handle_input(handle = %d)", handle);
  const ACE_Time_Value* timeout = *timeout_;
  const int result = ReceiveAndHandle(connection_, timeout);
  if (result == kCommunicationSuccess) {
    return 0;
  }
  callbackThread_->NotifyConnectionLost();
  if (result != kCommunicationEndOfStream && !stopping_) {
    LogError(
        "CReplyHandler::handle_input(..) for stream ID '%s' with timeout %d s failed: Error %s ",
        streamId_->Get().c_str(), TimeoutSeconds(timeout), GetCommunicationStatusText(result));
  }
  // The reactor takes the handler off and calls handle_close.
  return -1;
}

int CFingerprintServerProxy::CReplyHandler::handle_output(ACE_HANDLE) {
  return 0;
}

int CFingerprintServerProxy::CReplyHandler::handle_close(ACE_HANDLE handle, ACE_Reactor_Mask) {
  LogDebug(
      "CFingerprintServerProxy::CReplyHandler::handle_close(handle = %d, ..): ReplyHandler "
      "stopped for connection 0x%" PRIxPTR,
      handle, reinterpret_cast<uintptr_t>(connection_));
  running_ = false;
  return 0;
}

void CFingerprintServerProxy::CReplyHandler::OnMessage(
    CTaggedMessage<CFingerprintReplyMessageWithMetaData>& message) {
  LogDebug(
      "CFingerprintServerProxy::CReplyHandler::OnMessage(CFingerprintReplyMessageWithMetaData...) "
      "for %d results",
      static_cast<int>(message.GetBody().results.size()));
  // The results move on, so that the handler keeps nothing of a delivered reply: a reply may hold
  // 65,536 results, and the handler lives as long as the proxy.
  callbackThread_->NotifyIdentification(std::move(message.GetBody()));
}

}  // namespace sonvik
