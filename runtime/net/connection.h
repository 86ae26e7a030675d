#pragma once

#include <ace/Event_Handler.h>
#include <ace/SOCK_Stream.h>
#include <ace/Time_Value.h>
#include <ace/Token.h>

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/streams/communication_status.h"
#include "runtime/streams/serializable.h"
#include "runtime/streams/socket_reader.h"
#include "runtime/streams/socket_writer.h"

namespace sonvik {

/// A message connection over one connected TCP socket: whole records are sent and received, each
/// direction under its own lock and with the caller's time-out. The connection knows no message
/// layout; the record's own Serialize or Deserialize decides the fields.
///
/// Each direction has the sticky status of the socket streams: after the first failure, every later
/// Send (or Receive) returns that status without touching the socket. There is no reconnect.
///
/// Threads: one thread may send while another receives; two senders (or two receivers) are served
/// one after the other. `IsConnected`, `CloseSocket` and the peer getters take no lock. Each
/// direction's wait is bounded by its own time-out whatever the other direction does, and every
/// wait goes on after a signal handler has run (with SA_RESTART or without), a timed one for the
/// time that is left: the transfers never change the socket's mode (see `ReceiveExactly`).
///
/// It is also an ACE event handler, so that a subclass can be registered with a reactor for input
/// on the socket; the connection itself handles no event.
class CConnection : public ACE_Event_Handler {
 public:
  /// Works on the handle of `stream`, which must be connected, blocking or not; its mode is left
  /// as it is. With `ownsSocket` the connection closes the socket when it is destroyed. With
  /// `lookUpHostName` the peer's name is resolved now (this may block on the name service);
  /// otherwise it stays empty.
  CConnection(ACE_SOCK_Stream& stream, bool ownsSocket, bool lookUpHostName = false);
  ~CConnection() override;

  CConnection(const CConnection&) = delete;
  CConnection& operator=(const CConnection&) = delete;

  ACE_HANDLE get_handle() const override { return stream_.get_handle(); }
  int handle_input(ACE_HANDLE handle) override;
  int handle_output(ACE_HANDLE handle) override;
  int handle_close(ACE_HANDLE handle, ACE_Reactor_Mask mask) override;

  /// True while the socket has a remote end and neither direction has failed.
  virtual bool IsConnected();

  /// Serialises `record` and sends it in one piece, waiting at most `timeout` (null: without
  /// limit) each time the socket is not ready. A record that cannot be serialised whole (a text
  /// over 4000 bytes) sends nothing and returns kCommunicationStringTooLong. A peer that has gone
  /// gives a status, never SIGPIPE; the process's signal disposition is not touched.
  CommunicationStatus Send(const CSerializable& record, const ACE_Time_Value* timeout);
  /// Send, then whether the sending side is still sound.
  bool SendAndCheck(const CSerializable& record, const ACE_Time_Value* timeout);

  /// Reads one record, field by field as its Deserialize asks. `bytesRead`, when not null,
  /// receives the bytes that this record moved (0 on a connection that had failed before).
  /// `timeout` is used only during the call.
  CommunicationStatus Receive(CSerializable& record, const ACE_Time_Value* timeout,
                              uint32_t* bytesRead = nullptr);
  /// Receive without a byte count, then whether the receiving side is still sound.
  bool ReceiveAndCheck(CSerializable& record, const ACE_Time_Value* timeout);

  /// Closes the socket now; the destructor then does not close it again.
  void CloseSocket();

  /// "address:port" of the remote end, the dotted IPv4 address, the resolved name (empty unless
  /// asked for; "<unknown>" when none was found) and the port. Empty texts and port -1 when the
  /// remote address could not be read at construction.
  const std::string& GetPeerName() const { return peerName_; }
  const std::string& GetPeerAddress() const { return peerAddress_; }
  const std::string& GetPeerHostName() const { return peerHostName_; }
  int GetPeerPort() const { return peerPort_; }

 protected:
  // What an event hook tells the reactor: keep the handler registered, or remove it (the reactor
  // then calls handle_close). The reactor ignores what handle_close itself returns.
  static constexpr int kKeepHandler = 0;
  static constexpr int kRemoveHandler = -1;

 private:
  void InitPeerInfo(bool lookUpHostName);

  ACE_SOCK_Stream stream_;
  std::string peerName_;
  std::string peerAddress_;
  std::string peerHostName_;
  int peerPort_ = -1;
  std::unique_ptr<CSocketReader> reader_;
  std::unique_ptr<CSocketWriter> writer_;
  ACE_Token receiveLock_;
  ACE_Token sendLock_;
  bool ownsSocket_;
};

}  // namespace sonvik
