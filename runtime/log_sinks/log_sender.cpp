#include "runtime/log_sinks/log_sender.h"

#include <ace/Guard_T.h>
#include <ace/OS_NS_sys_socket.h>
#include <ace/Reactor.h>
#include <sys/socket.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>

#include "runtime/log_sinks/console.h"
#include "runtime/log_sinks/remote_log_client.h"

namespace sonvik {

namespace {

constexpr size_t kDiscardChunk = 512;

// A handle in the pointer form the console lines have always shown it in, as 0x1c.
uintptr_t HandleAsPointer(ACE_HANDLE handle) {
  return static_cast<uintptr_t>(handle);
}

}  // namespace

LogSender::LogSender(ACE_SOCK_Stream& stream, CBoundedQueue<CLogRecord>* queue, LogSender** owner,
                     ACE_Thread_Mutex* ownerLock)
    : CConnection(stream, false), queue_(queue), owner_(owner), ownerLock_(ownerLock) {
  {
    ACE_Guard<ACE_Thread_Mutex> ownerGuard(*ownerLock_);
    *owner_ = this;
  }
  // References: the owner's (released by handle_close), the creator's hold (released by the
  // creator once it has looked at IsRegistered), and the reactor's while the sender is
  // registered. So neither the reactor nor the owner ever uses a sender that the other has let go.
  reference_counting_policy().value(ACE_Event_Handler::Reference_Counting_Policy::ENABLED);
  add_reference();
  reactor(ACE_Reactor::instance());
  PrintConsole("register handler%p\n", static_cast<void*>(this));
  registered_ = reactor()->register_handler(this, ACE_Event_Handler::READ_MASK) == 0;
}

bool LogSender::SendNext() {
  ACE_Guard<ACE_Token> guard(lock_);
  if (queue_->IsEmpty()) {
    return true;
  }
  CLogRecord record;
  queue_->Get(record);
  if (SendAndCheck(record, nullptr)) {
    return true;
  }
  // The reactor's loop then finds the end of the stream and closes the sender; the socket stays
  // open until then, so that the handle it watches is still this connection's.
  ACE_OS::shutdown(get_handle(), ACE_SHUTDOWN_BOTH);
  return false;
}

int LogSender::handle_input(ACE_HANDLE handle) {
  // Each receive is told not to wait, whatever mode the socket is in.
  char discarded[kDiscardChunk];
  for (;;) {
    const ssize_t received = ACE_OS::recv(handle, discarded, sizeof discarded, MSG_DONTWAIT);
    if (received > 0) {
      continue;
    }
    if (received == 0) {
      PrintConsole("LogSender: Connection closed\n");
      return kRemoveHandler;
    }
    if (errno == EWOULDBLOCK || errno == EAGAIN) {
      return kKeepHandler;
    }
    if (errno == EINTR) {
      continue;
    }
    PrintConsole("Problems in receiving data, result =  %d\n", static_cast<int>(received));
    return kRemoveHandler;
  }
}

int LogSender::handle_output(ACE_HANDLE handle) {
  PrintConsole("LogSender: handle_output handle = %#" PRIxPTR "\n", HandleAsPointer(handle));
  return kKeepHandler;
}

int LogSender::handle_close(ACE_HANDLE, ACE_Reactor_Mask) {
  if (closed_.exchange(true)) {
    return kKeepHandler;
  }
  PrintConsole("LogSender: handle_close handle = %#" PRIxPTR "\n", HandleAsPointer(get_handle()));
  {
    // Waits for a send under way; afterwards the owner no longer reaches this sender.
    ACE_Guard<ACE_Thread_Mutex> ownerGuard(*ownerLock_);
    *owner_ = nullptr;
  }
  {
    ACE_Guard<ACE_Token> guard(lock_);
    if (get_handle() != ACE_INVALID_HANDLE) {
      ACE_OS::shutdown(get_handle(), ACE_SHUTDOWN_WRITE);
      CloseSocket();
    }
  }
  // The owner's reference; the object goes with the last one.
  remove_reference();
  return kKeepHandler;
}

}  // namespace sonvik
