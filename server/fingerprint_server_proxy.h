#pragma once

#include <ace/Time_Value.h>
#include <ace/Token.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/tasks/bounded_queue.h"
#include "server/protocol/session_reply_message.h"
#include "server/server_callback_thread.h"
#include "server/server_connect_params.h"
#include "server/session_params.h"
#include "server/stream_id_text.h"
#include "server/tagged_message_handler.h"
#include "storage/blocks/fingerprint_block.h"

class ACE_Reactor;

namespace sonvik {

class CConnection;
class CServerCallback;

/// The client of a fingerprint identification server. Connect opens a TCP connection (directly or
/// through a SOCKS 4 or 5 proxy) and a session; SendFingerprintBlock hands blocks to a send thread
/// that streams them to the server; the server's replies are read on the user's reactor and reach
/// the user's CServerCallback on a callback thread of the proxy's own; DisConnect ends the session.
///
/// What the proxy keeps exactly as the server expects it:
/// - Every byte on the wire: the request, the blocks, the stream id updates and the close go out as
///   the protocol lays them down (docs/formats.md), and replies are read the same way.
/// - Connect accepts the session for a reply status of 0 and for every status outside 1 to 8 (a
///   negative one too); statuses 1 to 8 refuse it.
/// - DisConnect discards the blocks still queued: they are never sent.
/// - Replies not yet delivered when the connection is found lost are dropped; the callback learns
///   of the loss instead, at most once per connection. A loss still waiting for the callback
///   when the user connects again is dropped with the rest: the callback never hears of the old
///   connection after a new Connect.
/// - In the modes 1, 8 and 9, blocks beyond the session's `blockLimit` are dropped, and
///   SendFingerprintBlock still returns true for them.
///
/// Running the reactor. The proxy registers its reply handler with the reactor given to it and
/// takes it off again; the user runs that reactor's event loop on one thread of its own for as long
/// as the proxy may be connected, and the loop must keep running while Connect, DisConnect or the
/// destructor run (DisConnect waits for the loop to let go of the handler). ACE's default reactor
/// (a select reactor) serves: the thread that runs the loop first makes itself the owner. The
/// proxy's reads and sends go on after a signal handler has run, on the loop's thread or its own;
/// the loop itself returns when a handler interrupts its wait, unless the reactor is told to
/// restart, so a program whose threads take signals says so before the loop runs.
///
///     ACE_Reactor reactor;
///     reactor.restart(true);  // a signal handler on the loop's thread does not end the loop
///     std::thread loop([&] {
///       reactor.owner(ACE_Thread::self());
///       reactor.run_reactor_event_loop();
///     });
///     {
///       CFingerprintServerProxy proxy(...);  // connect, send, disconnect
///     }                                      // destroyed while the loop still runs
///     reactor.end_reactor_event_loop();
///     loop.join();
///
/// The reactor must hold its own lock over each upcall, as the select reactor does: taking the
/// handler off then waits for a read under way, and the connection is closed only after it. A
/// reactor that lets go of its lock during upcalls (ACE_TP_Reactor, ACE_Dev_Poll_Reactor) is not
/// supported: DisConnect could free the connection under a read. Connect and DisConnect must not
/// run on the loop's thread.
///
/// What a callback may not do: call or wait for Connect, DisConnect, IsConnected or
/// IsSendThreadRunning (all four wait while a Connect or DisConnect runs, and DisConnect may be
/// waiting for the callback thread), or destroy the proxy (its destructor waits for the callback
/// thread). Once 100 replies wait for a slow callback, the event loop waits too.
///
/// Threads: Connect, DisConnect, IsConnected and IsSendThreadRunning are serialised by the proxy's
/// lock; SetStreamId and SetSessionValue may be called from any thread at any time; the blocks of
/// one proxy are handed over by one thread at a time. SendFingerprintBlock waits while 100 blocks
/// are queued.
class CFingerprintServerProxy : private CTaggedMessageHandler<CSessionReplyMessage> {
 public:
  // Results of Connect.
  static constexpr int kConnected = 0;
  /// No TCP connection could be made.
  static constexpr int kNoConnection = 1;
  // 2 to 9: the session was refused with reply status 1 to 8 (the status plus one); 9 also when no
  // valid reply was read.
  static constexpr int kNoSessionReply = 9;
  /// A thread of the proxy or the reply handler could not be started.
  static constexpr int kHandlingNotStarted = 10;

  /// The greeting that opens every session request (29 bytes), and the protocol's version.
  static constexpr const char* kGreeting = "Sonvik fingerprint client 2.0";
  static constexpr const char* kProtocolVersion = "2.0";

  /// Blocks that may wait for the send thread.
  static constexpr int kBlockQueueCapacity = 100;

  /// How long DisConnect gives a connection without a time-out to end its session (see
  /// DisConnect).
  static constexpr int kStopSecondsWithoutTimeout = 5;

  /// Copies `params` and the texts, and starts the callback thread, which runs until the proxy is
  /// destroyed. `params`, `callback` and `reactor` must not be null; the callback and the reactor
  /// are not owned and must outlive the proxy. `sessionValue` and `streamId` go into each session
  /// request.
  CFingerprintServerProxy(int sessionValue, const std::string& streamId,
                          const CSessionParams* params, CServerCallback* callback,
                          ACE_Reactor* reactor);
  /// DisConnect, then ends the callback thread. Not from a callback nor on the event loop's thread.
  ~CFingerprintServerProxy() override;

  CFingerprintServerProxy(const CFingerprintServerProxy&) = delete;
  CFingerprintServerProxy& operator=(const CFingerprintServerProxy&) = delete;

  /// Ends a running session first, then connects and runs the session handshake. Returns
  /// kConnected, kNoConnection, 2 to 9 for a refused or failed session (the connection is then
  /// closed at once, without a close message), or kHandlingNotStarted (the session is closed
  /// again). On any failure no connection and no send thread is left.
  int Connect(const CServerConnectParams& params);

  /// When connected: stops the delivery to the callback, stops the send thread (discarding what
  /// is queued), takes the reply handler off the reactor (cutting off a reply under way), sends
  /// the session close, waits 100 ms and closes the connection. Otherwise nothing.
  ///
  /// The stop does not wait for the server: it returns within the connection's time-out (or
  /// kStopSecondsWithoutTimeout when it has none) and the 100 ms, whatever the server sends or
  /// withholds. Should the server, by reading nothing, hold a block or the close up to then, the
  /// socket is shut down: the send under way ends at once and the close is not sent. Replies
  /// delivered before DisConnect stay delivered; DisConnect is no loss of the connection.
  void DisConnect();

  /// Queues a copy of `block` for the send thread. False, queuing nothing, while no send thread
  /// runs: before the first Connect, from the start of DisConnect on and after a send failed. True
  /// otherwise, also for a block dropped over the limit.
  bool SendFingerprintBlock(const CFingerprintBlock& block);

  /// Takes effect at the next Connect.
  void SetSessionValue(int sessionValue);
  /// Goes into the next session request. Blocks whose stream id differs from the one the server
  /// last heard are preceded by a stream id update.
  void SetStreamId(const std::string& streamId);

  /// A connection with an accepted session is up. It stays true after a loss until DisConnect or
  /// the next Connect.
  bool IsConnected();
  /// The send thread may send: false before a session, after a failed send and after DisConnect.
  bool IsSendThreadRunning();

  /// Always the empty text.
  const char* GetInfoText() const { return infoText_.c_str(); }

 private:
  class SendThread;
  class CReplyHandler;

  using StopDeadline = std::chrono::steady_clock::time_point;

  void SetTimeout(int seconds);
  int OpenConnection(const CServerConnectParams& params);
  int StartSession(std::string& streamIdSent);
  int StartHandling(const std::string& streamIdSent);
  /// When a stop begun now must be over: the connection's time-out, or
  /// kStopSecondsWithoutTimeout, from now.
  StopDeadline StopDeadlineFromNow() const;
  void StopSession(StopDeadline deadline);
  void StopHandling(StopDeadline deadline);
  void CloseConnection();
  void OnMessage(CTaggedMessage<CSessionReplyMessage>& message) override;

  ACE_Token lock_;
  bool connected_ = false;
  const CSessionParams params_;
  ACE_Time_Value timeoutValue_;
  /// Null for no time-out. Changed only by Connect while no send thread or reply handler runs.
  const ACE_Time_Value* timeout_ = nullptr;
  const std::string infoText_;
  int32_t status_ = 0;
  std::atomic<int32_t> sessionValue_;
  std::atomic<int32_t> sentBlocks_{0};
  CStreamIdText streamId_;
  std::unique_ptr<CConnection> connection_;
  CBoundedQueue<CFingerprintBlock> blockQueue_;
  std::unique_ptr<SendThread> sendThread_;
  CServerCallbackThread callbackThread_;
  bool callbackThreadStarted_ = false;
  std::unique_ptr<CReplyHandler> replyHandler_;
  CServerCallback* callback_;
};

/// The result of Connect for a session reply status: s + 1 for 1 to 8, else 0 (accepted).
int MapSessionStatus(int status);

}  // namespace sonvik
