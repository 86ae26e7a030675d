#pragma once

#include <ace/Event_Handler.h>
#include <ace/Time_Value.h>

#include <atomic>

#include "server/fingerprint_server_proxy.h"
#include "server/protocol/fingerprint_reply_message_with_meta_data.h"
#include "server/tagged_message_handler.h"

class ACE_Reactor;

namespace sonvik {

class CConnection;
class CServerCallback;
class CServerCallbackThread;
class CStreamIdText;

/// Reads the server's messages while a session runs: registered with the user's reactor for input
/// on the connection's socket, it reads one message at each readiness. Identification replies go
/// to the callback thread; any failed read (a time-out, a socket error, the end of the stream, a
/// malformed body or an unknown tag) reports the connection lost once and takes the handler off.
///
/// The reactor's event-loop thread runs handle_input, OnMessage and handle_close; the connecting
/// thread runs Open, Shutdown and Synch. Synch waits, polling every 100 ms, until the reactor has
/// closed the handler, so the event loop must keep running meanwhile.
///
/// Shutdown does not wait for the server: it ends the reading side of the socket first, so that a
/// read under way ends at once, however slowly the server feeds it, and the reactor is free to
/// take the handler off. The sending side stays open.
class CFingerprintServerProxy::CReplyHandler
    : public ACE_Event_Handler,
      public CTaggedMessageHandler<CFingerprintReplyMessageWithMetaData> {
 public:
  /// Every pointer is the proxy's and outlives the handler; the time-out pointer is read at each
  /// message. `callback` is kept but never called here.
  CReplyHandler(CServerCallback* callback, CServerCallbackThread* callbackThread,
                const ACE_Time_Value* const* timeout, CStreamIdText* streamId,
                ACE_Reactor* reactor);
  ~CReplyHandler() override;

  /// Registers for input on `connection` (not owned; alive until Synch has returned). Returns the
  /// reactor's registration result, 0 on success; on failure the handler stays idle.
  virtual int Open(CConnection* connection);
  /// When the handler is still on: ends the socket's reading side, so that what is read from
  /// now on ends at the end of the bytes that have arrived, and asks the reactor to take the
  /// handler off. A read cut short this way is no error of the server's and is not logged. The
  /// callback thread must have stopped dispatching, since the cut read reports a loss. Returns 0.
  int Shutdown();
  /// Returns, with 0, once the reactor has closed the handler.
  int Synch();

  ACE_HANDLE get_handle() const override;
  int handle_input(ACE_HANDLE handle) override;
  int handle_output(ACE_HANDLE handle) override;
  int handle_close(ACE_HANDLE handle, ACE_Reactor_Mask mask) override;

 protected:
  /// Moves the results out of the tag level's message to the callback thread.
  void OnMessage(CTaggedMessage<CFingerprintReplyMessageWithMetaData>& message) override;

 private:
  static constexpr int kSynchPollMilliseconds = 100;

  CConnection* connection_ = nullptr;
  [[maybe_unused]] CServerCallback* callback_;
  std::atomic<bool> running_{false};
  /// Set by Shutdown: a failed read from then on is the stop's doing.
  std::atomic<bool> stopping_{false};
  CServerCallbackThread* callbackThread_;
  const ACE_Time_Value* const* timeout_;
  CStreamIdText* streamId_;
};

}  // namespace sonvik
