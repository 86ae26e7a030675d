#include "server/fingerprint_server_proxy.h"

#include <ace/Guard_T.h>
#include <ace/INET_Addr.h>
#include <ace/OS_NS_sys_socket.h>
#include <ace/SOCK_Stream.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

#include "runtime/log/log.h"
#include "runtime/net/connection.h"
#include "runtime/net/inet_address.h"
#include "runtime/net/socket_connector.h"
#include "server/protocol/session_close_message.h"
#include "server/protocol/session_request_body.h"
#include "server/protocol/session_request_header.h"
#include "server/reply_handler.h"
#include "server/send_thread.h"
#include "server/timeout_seconds.h"

namespace sonvik {

namespace {

// The reply status kept while no valid session reply has been read: it maps to kNoSessionReply.
constexpr int32_t kStatusNoReply = 8;
constexpr int32_t kFirstRefusal = 1;
constexpr int32_t kLastRefusal = 8;

// Time that the server is given to take the session close before the socket is closed.
constexpr std::chrono::milliseconds kCloseGrace(100);

// The modes in which only `blockLimit` blocks go to the server per connection.
bool IsBlockLimitedMode(int32_t mode) {
  return mode == 1 || mode == 8 || mode == 9;
}

}  // namespace

int MapSessionStatus(int status) {
  return status >= kFirstRefusal && status <= kLastRefusal ? status + 1
                                                           : CFingerprintServerProxy::kConnected;
}

CFingerprintServerProxy::CFingerprintServerProxy(int sessionValue, const std::string& streamId,
                                                 const CSessionParams* params,
                                                 CServerCallback* callback, ACE_Reactor* reactor)
    : CTaggedMessageHandler(kTagSessionReply),
      params_(*params),
      sessionValue_(sessionValue),
      streamId_(streamId),
      blockQueue_(kBlockQueueCapacity),
      sendThread_(std::make_unique<SendThread>(&blockQueue_, &streamId_, &timeout_)),
      callbackThread_(callback),
      replyHandler_(std::make_unique<CReplyHandler>(callback, &callbackThread_, &timeout_,
                                                    &streamId_, reactor)),
      callback_(callback) {
  callbackThreadStarted_ = callbackThread_.open() == 0;
}

CFingerprintServerProxy::~CFingerprintServerProxy() {
  DisConnect();
  // A callback thread that never started must not be waited for: its stop would wait for ever.
  if (callbackThreadStarted_) {
    callbackThread_.RequestStop();
    callbackThread_.Join();
  }
}

int CFingerprintServerProxy::Connect(const CServerConnectParams& params) {
  LogDebug("CFingerprintServerProxy::Connect(hostName = %s, port =%d)", params.hostName.c_str(),
           params.port);
  ACE_Guard<ACE_Token> guard(lock_);
  DisConnect();
  sentBlocks_ = 0;
  if (!callbackThreadStarted_) {
    LogDebug("CFingerprintServerProxy::Connect(..) for stream ID '%s'>  starting threads failed",
             streamId_.Get().c_str());
    return kHandlingNotStarted;
  }
  if (OpenConnection(params) != 0) {
    return kNoConnection;
  }
  std::string streamIdSent;
  const int result = StartSession(streamIdSent);
  if (result != kConnected) {
    LogError(
        "CFingerprintServerProxy::Connect(..) for stream ID '%s'> Starting session failed, "
        "closing connection",
        streamId_.Get().c_str());
    CloseConnection();
    return result;
  }
  // Delivery is on before the reply handler is registered, so that a reply or a loss that
  // follows the session reply at once reaches the callback.
  callbackThread_.StartDispatching();
  if (StartHandling(streamIdSent) != 0) {
    LogDebug("CFingerprintServerProxy::Connect(..) for stream ID '%s'>  starting threads failed",
             streamId_.Get().c_str());
    callbackThread_.StopDispatching();
    StopSession(StopDeadlineFromNow());
    CloseConnection();
    return kHandlingNotStarted;
  }
  connected_ = true;
  return kConnected;
}

void CFingerprintServerProxy::SetTimeout(int seconds) {
  if (seconds > 0) {
    timeoutValue_.set(seconds, 0);  // set normalises
    timeout_ = &timeoutValue_;
  } else {
    timeout_ = nullptr;
  }
}

int CFingerprintServerProxy::OpenConnection(const CServerConnectParams& params) {
  const std::string streamId = streamId_.Get();
  LogInfo("CFingerprintServerProxy::OpenConnection(hostName = %s, port = %d) for stream ID '%s'",
          params.hostName.c_str(), params.port, streamId.c_str());
  SetTimeout(params.timeout);
  ACE_SOCK_Stream stream;
  int result = -1;
  // A port that does not fit the 16 bits of TCP would wrap onto another server.
  if (params.port < 0 || params.port > std::numeric_limits<uint16_t>::max()) {
    errno = EINVAL;
  } else {
    CSocketConnector connector(params.GetSocksSettings());
    const ACE_INET_Addr address =
        MakeInetAddress(static_cast<uint16_t>(params.port), params.hostName);
    result = connector.connect(stream, address, timeout_);
  }
  if (result == -1) {
    const int error = errno;
    // A failed SOCKS exchange leaves the stream connected to the proxy.
    stream.close();
    LogError(
        "CFingerprintServerProxy::OpenConnection(...) for stream ID '%s':> Could not connect to "
        "%s:%d ACE errno = %d",
        streamId.c_str(), params.hostName.c_str(), params.port, error);
    return -1;
  }
  connection_ = std::make_unique<CConnection>(stream, true);
  return 0;
}

int CFingerprintServerProxy::StartSession(std::string& streamIdSent) {
  streamIdSent = streamId_.Get();
  LogInfo("CFingerprintServerProxy::StartSession() for stream ID %s", streamIdSent.c_str());
  const CTaggedMessage<CSessionRequestHeader> header(kTagSessionRequest, kGreeting,
                                                     kProtocolVersion);
  CSessionRequestBody body;
  body.bodyVersion = CSessionRequestBody::kBodyVersion;
  body.mode = params_.mode;
  body.sessionValue = sessionValue_;
  body.blockLimit = params_.blockLimit;
  body.optionValue3 = params_.optionValue3;
  body.streamId = streamIdSent;
  body.optionFlag1 = params_.optionFlag1;
  body.optionFlag2 = params_.optionFlag2;
  body.optionValue1 = params_.optionValue1;
  body.optionFlag3 = false;
  body.optionValue2 = params_.optionValue2;

  status_ = kStatusNoReply;
  const CommunicationStatus headerResult = connection_->Send(header, timeout_);
  const CommunicationStatus bodyResult = connection_->Send(body, timeout_);
  if (headerResult != kCommunicationSuccess || bodyResult != kCommunicationSuccess) {
    LogError(
        "StartSession (SendSessionRequest Header/Body for stream ID '%s' with timeout %d s ) "
        "failed: Error Header %s Body %s",
        streamIdSent.c_str(), TimeoutSeconds(timeout_), GetCommunicationStatusText(headerResult),
        GetCommunicationStatusText(bodyResult));
  } else {
    const int result = ReceiveAndHandle(connection_.get(), timeout_);
    if (result != kCommunicationSuccess) {
      LogError(
          "StartSession (ReceiveSessionReply for stream ID '%s' with timeout %d s) failed: "
          "Error %s ",
          streamIdSent.c_str(), TimeoutSeconds(timeout_), GetCommunicationStatusText(result));
    }
  }
  return MapSessionStatus(status_);
}

void CFingerprintServerProxy::OnMessage(CTaggedMessage<CSessionReplyMessage>& message) {
  LogDebug("CFingerprintServerProxy::OnMessage(CSessionReplyMessage...)");
  status_ = message.GetBody().status;
}

int CFingerprintServerProxy::StartHandling(const std::string& streamIdSent) {
  LogDebug("CFingerprintServerProxy::StartHandling()");
  blockQueue_.Clear();
  if (sendThread_->open(connection_.get(), streamIdSent) != 0) {
    return -1;
  }
  if (replyHandler_->Open(connection_.get()) == 0) {
    return 0;
  }
  sendThread_->RequestStop();
  sendThread_->Join();
  return -1;
}

void CFingerprintServerProxy::DisConnect() {
  LogDebug("CFingerprintServerProxy::DisConnect()");
  ACE_Guard<ACE_Token> guard(lock_);
  if (connected_) {
    const StopDeadline deadline = StopDeadlineFromNow();
    // First, so that nothing the stop cuts off reaches the callback as a loss.
    callbackThread_.StopDispatching();
    StopHandling(deadline);
    StopSession(deadline);
    CloseConnection();
    connected_ = false;
  }
}

CFingerprintServerProxy::StopDeadline CFingerprintServerProxy::StopDeadlineFromNow() const {
  const std::chrono::milliseconds stop = timeout_ != nullptr
                                             ? std::chrono::milliseconds(timeout_->msec())
                                             : std::chrono::seconds(kStopSecondsWithoutTimeout);
  return std::chrono::steady_clock::now() + stop;
}

void CFingerprintServerProxy::StopHandling(StopDeadline deadline) {
  LogDebug("CFingerprintServerProxy::StopHandling()");
  sendThread_->RequestStop();
  const bool sendThreadEnded = sendThread_->WaitForEnd(deadline);
  // Ends a read under way at once, however slowly the server feeds it.
  replyHandler_->Shutdown();
  if (!sendThreadEnded) {
    // A server that reads nothing holds up the send under way; it fails now.
    (void)ACE_OS::shutdown(connection_->get_handle(), ACE_SHUTDOWN_WRITE);
  }
  sendThread_->Join();
  replyHandler_->Synch();
}

void CFingerprintServerProxy::StopSession(StopDeadline deadline) {
  LogDebug("CFingerprintServerProxy::StopSession()");
  const CTaggedMessage<SessionCloseMessage> close(kTagSessionClose);
  // The close waits for room no longer than the stop may last; once that is over it still goes
  // out when the socket has room for it.
  const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                             std::chrono::steady_clock::duration::zero());
  ACE_Time_Value wait(std::chrono::duration_cast<std::chrono::microseconds>(left));
  if (timeout_ != nullptr && *timeout_ < wait) {
    wait = *timeout_;
  }
  const CommunicationStatus result = connection_->Send(close, &wait);
  if (result != kCommunicationSuccess) {
    LogError(
        "StopSession() (Send SessionCloseMessage for stream ID '%s' with timeout %d s) failed: "
        "Error %s ",
        streamId_.Get().c_str(), TimeoutSeconds(timeout_), GetCommunicationStatusText(result));
  }
  std::this_thread::sleep_for(kCloseGrace);
}

void CFingerprintServerProxy::CloseConnection() {
  LogDebug("CFingerprintServerProxy::CloseConnection()");
  connection_.reset();
}

bool CFingerprintServerProxy::SendFingerprintBlock(const CFingerprintBlock& block) {
  LogDebug("CFingerprintServerProxy::SendFingerprintBlock(..)");
  if (!sendThread_->IsRunning()) {
    return false;
  }
  if (!IsBlockLimitedMode(params_.mode)) {
    blockQueue_.Put(block);
  } else if (sentBlocks_ < params_.blockLimit) {
    blockQueue_.Put(block);
    ++sentBlocks_;
  }
  LogDebug("CFingerprintServerProxy::SendFingerprintBlock(..) completed");
  return true;
}

void CFingerprintServerProxy::SetSessionValue(int sessionValue) {
  sessionValue_ = sessionValue;
}

void CFingerprintServerProxy::SetStreamId(const std::string& streamId) {
  streamId_.Set(streamId);
}

bool CFingerprintServerProxy::IsConnected() {
  ACE_Guard<ACE_Token> guard(lock_);
  return connected_;
}

bool CFingerprintServerProxy::IsSendThreadRunning() {
  ACE_Guard<ACE_Token> guard(lock_);
  return sendThread_->IsRunning();
}

}  // namespace sonvik
