#include "runtime/log_sinks/remote_log_client.h"

#include <ace/Guard_T.h>
#include <ace/OS_NS_sys_socket.h>
#include <ace/OS_NS_unistd.h>
#include <ace/Reactor.h>

#include <cerrno>

#include "runtime/log_sinks/console.h"
#include "runtime/log_sinks/log_sender.h"
#include "runtime/net/inet_address.h"
#include "runtime/net/tcp_connect.h"
#include "runtime/platform/allocation.h"
#include "runtime/streams/binary_reader.h"
#include "runtime/streams/binary_writer.h"

namespace sonvik {

namespace {

const ACE_Time_Value kConnectTimeout(2);
// How often the destructor looks whether the reactor has closed the sender, and how long it waits
// in all: the removal normally closes it at once, and a reactor that no longer works must not keep
// the destructor for ever.
const ACE_Time_Value kClosePoll(0, 250000);
constexpr int kClosePolls = 8;

}  // namespace

CLogRecord::CLogRecord() : date_(CDateTime::Now()) {}

CLogRecord::CLogRecord(const std::string& name, const std::string& address,
                       const std::string& message, int32_t level)
    : name_(name), address_(address), date_(CDateTime::Now()), message_(message), level_(level) {}

void CLogRecord::Serialize(CBinaryWriter& writer) const {
  writer.WriteString(name_);
  writer.WriteString(address_);
  date_.Serialize(writer);
  writer.WriteInt32(level_);
  writer.WriteString(message_);
}

void CLogRecord::Deserialize(CBinaryReader& reader) {
  reader.ReadString(name_);
  reader.ReadString(address_);
  date_.Deserialize(reader);
  reader.ReadInt32(level_);
  reader.ReadString(message_);
}

std::string CLogRecord::ToString() const {
  return date_.ToString() + " " + address_ + " " + name_ + ": " + message_;
}

CLogClient::CLogClient(const std::string& host, int port) : queue_(kQueueCapacity) {
  ACE_OS::socket_init(ACE_WSOCK_VERSION);
  const ACE_INET_Addr server = MakeInetAddress(static_cast<uint16_t>(port), host);
  ACE_SOCK_Stream stream;
  if (ConnectTcp(stream, server, &kConnectTimeout) != kTcpConnected) {
    PrintConsole("Could not open server port %s:%d (errno = %d)\n", host.c_str(), port, errno);
    return;
  }
  // The sender owns itself from here on (handle_close lets it go); without memory for it the
  // connection is closed again and the client stays unconnected.
  LogSender* sender = NewOrNull<LogSender>(stream, &queue_, &sender_, &senderLock_);
  if (sender == nullptr) {
    stream.close();
    return;
  }
  if (!sender->IsRegistered()) {
    sender->handle_close(sender->get_handle(), ACE_Event_Handler::READ_MASK);
  }
  sender->remove_reference();
}

CLogClient::~CLogClient() {
  LogSender* sender = nullptr;
  {
    ACE_Guard<ACE_Thread_Mutex> guard(senderLock_);
    sender = sender_;
    if (sender != nullptr) {
      // Keeps the sender alive through the removal, even if the reactor's thread closes it now.
      sender->add_reference();
    }
  }
  if (sender != nullptr) {
    sender->reactor()->remove_handler(sender, ACE_Event_Handler::READ_MASK);
    for (int poll = 0; poll < kClosePolls && HasSender(); ++poll) {
      ACE_OS::sleep(kClosePoll);
    }
    // A reactor that neither removed nor closed the sender: close it here. The reactor keeps its
    // reference, so a late call of its own finds the sender closed.
    sender->handle_close(sender->get_handle(), ACE_Event_Handler::READ_MASK);
    sender->remove_reference();
  }
}

void CLogClient::Send(const CLogRecord& record) {
  ACE_Guard<ACE_Thread_Mutex> guard(senderLock_);
  if (sender_ == nullptr || sendFailed_) {
    PrintConsoleLine(record.GetMessage());
    return;
  }
  // Sends are serialised here, so the record that SendNext takes is this one.
  if (queue_.TryPut(record) && !sender_->SendNext()) {
    sendFailed_ = true;
    PrintConsoleLine(record.GetMessage());
  }
}

bool CLogClient::IsConnected() {
  ACE_Guard<ACE_Thread_Mutex> guard(senderLock_);
  return sender_ != nullptr && !sendFailed_;
}

bool CLogClient::HasSender() {
  ACE_Guard<ACE_Thread_Mutex> guard(senderLock_);
  return sender_ != nullptr;
}

}  // namespace sonvik
