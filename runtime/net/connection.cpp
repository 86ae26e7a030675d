#include "runtime/net/connection.h"

#include <ace/Guard_T.h>
#include <ace/INET_Addr.h>
#include <netdb.h>

#include "runtime/net/inet_address.h"

namespace sonvik {

namespace {

// What the peer's host name reads when the name service knows none.
constexpr const char* kUnknownHostName = "<unknown>";

}  // namespace

CConnection::CConnection(ACE_SOCK_Stream& stream, bool ownsSocket, bool lookUpHostName)
    : ACE_Event_Handler(nullptr, ACE_Event_Handler::LO_PRIORITY),
      stream_(stream.get_handle()),
      reader_(std::make_unique<CSocketReader>(&stream_)),
      writer_(std::make_unique<CSocketWriter>(&stream_)),
      ownsSocket_(ownsSocket) {
  InitPeerInfo(lookUpHostName);
}

CConnection::~CConnection() {
  reader_.reset();
  writer_.reset();
  if (ownsSocket_) {
    stream_.close();
  }
}

void CConnection::InitPeerInfo(bool lookUpHostName) {
  ACE_INET_Addr remote;
  if (stream_.get_remote_addr(remote) != 0) {
    return;
  }
  peerAddress_ = GetHostAddressText(remote);
  peerPort_ = remote.get_port_number();
  peerName_ = peerAddress_ + ":" + std::to_string(peerPort_);
  if (lookUpHostName) {
    char name[NI_MAXHOST] = {};
    peerHostName_ = remote.get_host_name(name, sizeof name) == 0 ? name : kUnknownHostName;
  }
}

int CConnection::handle_input(ACE_HANDLE) {
  return kKeepHandler;
}

int CConnection::handle_output(ACE_HANDLE) {
  return kKeepHandler;
}

int CConnection::handle_close(ACE_HANDLE, ACE_Reactor_Mask) {
  return kKeepHandler;
}

bool CConnection::IsConnected() {
  ACE_INET_Addr remote;
  return stream_.get_remote_addr(remote) == 0 && reader_->IsOk() && writer_->IsOk();
}

CommunicationStatus CConnection::Send(const CSerializable& record, const ACE_Time_Value* timeout) {
  ACE_Guard<ACE_Token> guard(sendLock_);
  if (!writer_->IsOk()) {
    return writer_->GetError();
  }
  record.Serialize(*writer_);
  if (!writer_->IsOk()) {
    return writer_->GetError();
  }
  return writer_->Flush(timeout);
}

bool CConnection::SendAndCheck(const CSerializable& record, const ACE_Time_Value* timeout) {
  return Send(record, timeout) == kCommunicationSuccess;
}

CommunicationStatus CConnection::Receive(CSerializable& record, const ACE_Time_Value* timeout,
                                         uint32_t* bytesRead) {
  ACE_Guard<ACE_Token> guard(receiveLock_);
  reader_->SetTimeout(timeout);
  reader_->ResetBytesRead();
  record.Deserialize(*reader_);
  if (bytesRead != nullptr) {
    *bytesRead = reader_->GetBytesRead();
  }
  reader_->ResetBytesRead();
  // The caller's time-out lives only for this call.
  reader_->SetTimeout(nullptr);
  return reader_->GetError();
}

bool CConnection::ReceiveAndCheck(CSerializable& record, const ACE_Time_Value* timeout) {
  return Receive(record, timeout) == kCommunicationSuccess;
}

void CConnection::CloseSocket() {
  stream_.close();
  ownsSocket_ = false;
}

}  // namespace sonvik
