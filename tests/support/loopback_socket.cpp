/*
 * Gives tests a real TCP peer over loopback, built directly on the system's socket calls. UniqueFd
 * owns each descriptor made here, so one is closed even when a later set-up step throws. The
 * receiving helpers and Accept wait in WaitReadable against a steady-clock deadline before they
 * touch the socket, while connecting and sending may block. Set-up failures throw; sends and
 * receives report through their return values.
 */
#include "tests/support/loopback_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace sonvik::test {

namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so it must be called right after the failing call, before another one can overwrite
// it.
[[noreturn]] void ThrowSystemError(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

sockaddr_in LoopbackAddress(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Milliseconds left until `deadline`, at least 0, for poll.
int MillisecondsUntil(Clock::time_point deadline) {
  // A negative time-out would make poll wait for ever, hence the floor of 0. Fractions are cut
  // off: 0.4 ms left becomes 0, a check without waiting.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool WaitReadable(int fd, Clock::time_point deadline) {
  pollfd entry{fd, POLLIN, 0};
  int ready = 0;
  // The remaining time is worked out again after each interrupting signal, so signals cannot
  // lengthen the wait. poll also reports a hang-up or socket error as ready; the recv that follows
  // tells them apart.
  do {
    ready = ::poll(&entry, 1, MillisecondsUntil(deadline));
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is closed before the new one is taken over. Without the
    // self-assignment test, this would close the very descriptor being moved.
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

int UniqueFd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::Reset() {
  if (fd_ >= 0) {
    ::close(fd_);
    // Forgetting the number keeps a later Reset or the destructor from closing an unrelated
    // descriptor that has since been given the same number.
    fd_ = -1;
  }
}

LoopbackListener::LoopbackListener(int backlog) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
  if (!socket_.IsValid()) {
    ThrowSystemError("socket");
  }
  // Port 0 asks the system to choose; getsockname below then reads back which port it took, in
  // network byte order.
  sockaddr_in address = LoopbackAddress(0);
  if (::bind(socket_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ThrowSystemError("bind");
  }
  if (::listen(socket_.Get(), backlog) != 0) {
    ThrowSystemError("listen");
  }
  socklen_t length = sizeof address;
  if (::getsockname(socket_.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ThrowSystemError("getsockname");
  }
  port_ = ntohs(address.sin_port);
}

UniqueFd LoopbackListener::Accept(std::chrono::milliseconds timeout) {
  if (!WaitReadable(socket_.Get(), Clock::now() + timeout)) {
    return UniqueFd();
  }
  // A failed accept returns -1, which reaches the caller as an invalid descriptor, just as a
  // time-out does.
  return UniqueFd(::accept(socket_.Get(), nullptr, nullptr));
}

uint16_t FindFreeLoopbackPort() {
  LoopbackListener listener;
  return listener.Port();
}

UniqueFd ConnectToLoopback(uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
  if (!fd.IsValid()) {
    ThrowSystemError("socket");
  }
  const sockaddr_in address = LoopbackAddress(port);
  if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ThrowSystemError("connect");
  }
  return fd;
}

bool SendAll(int fd, std::span<const uint8_t> bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the data, so the loop goes on from `sent`. MSG_NOSIGNAL turns a
    // vanished peer into an error return, even after UseDefaultSigpipe. An empty span succeeds
    // without a call.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool SendAll(int fd, const std::string& bytes) {
  return SendAll(fd, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<uint8_t> ReceiveBytes(int fd, size_t count, std::chrono::milliseconds timeout) {
  // One deadline covers all the pieces: if 4 of 10 bytes arrive after 3 s of a 5 s limit, the
  // other 6 have 2 s left.
  const Clock::time_point deadline = Clock::now() + timeout;
  std::vector<uint8_t> bytes(count);
  size_t received = 0;
  while (received < count && WaitReadable(fd, deadline)) {
    const ssize_t n = ::recv(fd, bytes.data() + received, count - received, 0);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    received += static_cast<size_t>(n);
  }
  // Cuts off the zero-filled tail that no data reached.
  bytes.resize(received);
  return bytes;
}

std::vector<uint8_t> ReceiveUntilClosed(int fd, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  // The bytes alone do not tell whether the peer closed, the connection failed or the time ran
  // out.
  while (WaitReadable(fd, deadline)) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

bool PeerClosedWithoutData(int fd, std::chrono::milliseconds timeout) {
  if (!WaitReadable(fd, Clock::now() + timeout)) {
    return false;
  }
  uint8_t byte = 0;
  // recv gives 0 only at an orderly end of stream. A waiting byte gives 1 and is consumed, and a
  // reset gives -1; both answer false.
  return ::recv(fd, &byte, 1, 0) == 0;
}

std::vector<UniqueFd> FillAcceptQueue(uint16_t port) {
  // More than a backlog of 0 admits, in case the system rounds it up.
  constexpr int kAttempts = 4;
  constexpr auto kSettle = 100ms;
  std::vector<UniqueFd> attempts;
  const sockaddr_in address = LoopbackAddress(port);
  for (int i = 0; i < kAttempts; ++i) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
    // Non-blocking: the attempt is under way (EINPROGRESS) and takes its place in the queue.
    (void)::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    attempts.push_back(std::move(fd));
  }
  // The handshakes go on in the kernel after connect returns. The descriptors must stay open
  // meanwhile, so the caller has to keep the returned vector for as long as the queue should stay
  // full.
  std::this_thread::sleep_for(kSettle);
  return attempts;
}

void AbortConnection(UniqueFd& fd) {
  // Linger switched on with a time of 0 makes close drop unsent data and send a reset. The option
  // must therefore be set before Reset closes the descriptor.
  const linger abortive{1, 0};
  if (::setsockopt(fd.Get(), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive) != 0) {
    ThrowSystemError("setsockopt");
  }
  fd.Reset();
}

void UseDefaultSigpipe() {
  if (std::signal(SIGPIPE, SIG_DFL) == SIG_ERR) ThrowSystemError("signal");
}

std::string ToHex(std::span<const uint8_t> bytes) {
  std::string text;
  for (const uint8_t byte : bytes) {
    // Two hex digits and the terminator fit. The separator goes in before every byte but the
    // first, so no space trails and empty input gives an empty string.
    char digits[4];
    (void)std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(byte));
    if (!text.empty()) {
      text += ' ';
    }
    text += digits;
  }
  return text;
}

}  // namespace sonvik::test
