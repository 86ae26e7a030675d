#pragma once

// Plain POSIX sockets on 127.0.0.1 for tests that need a real peer: a listener on a free port, a
// connecting client, exact sends and receives, and an abortive close. Nothing here goes through the
// library under test, so a test can check the library's bytes against its own.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sonvik::test {

using namespace std::chrono_literals;

/// Owns one file descriptor; closes it when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int Get() const { return fd_; }
  bool IsValid() const { return fd_ >= 0; }
  /// Gives the descriptor up to the caller, who closes it.
  int Release();
  void Reset();

 private:
  int fd_ = -1;
};

/// A TCP listener on 127.0.0.1 and a port the system chose. Throws std::runtime_error when the
/// socket cannot be set up.
class LoopbackListener {
 public:
  /// `backlog` 0 keeps the accept queue as short as the system allows, so that a listener that
  /// accepts nothing soon leaves further connection attempts unanswered.
  explicit LoopbackListener(int backlog = 16);

  uint16_t Port() const { return port_; }
  /// The next connection, or an invalid descriptor when none arrives within `timeout`.
  UniqueFd Accept(std::chrono::milliseconds timeout = 5000ms);
  /// Stops listening; later connection attempts to the port are refused.
  void Close() { socket_.Reset(); }

 private:
  UniqueFd socket_;
  uint16_t port_ = 0;
};

/// A port on 127.0.0.1 that was free a moment ago (for a program that must be told its port).
uint16_t FindFreeLoopbackPort();

/// A blocking TCP connection to 127.0.0.1:`port`; throws std::runtime_error when it fails.
UniqueFd ConnectToLoopback(uint16_t port);

/// Starts enough connection attempts to 127.0.0.1:`port` to fill the accept queue of a listener
/// made with backlog 0 that accepts nothing, and waits a moment for them to take their places; a
/// further attempt then gets no answer until the listener accepts. Closing the descriptors that
/// come back ends the attempts.
std::vector<UniqueFd> FillAcceptQueue(uint16_t port);

/// Sends every byte; false when the peer has gone (never raises SIGPIPE).
bool SendAll(int fd, std::span<const uint8_t> bytes);
bool SendAll(int fd, const std::string& bytes);

/// Receives up to `count` bytes, waiting at most `timeout` in all; returns what arrived, which is
/// less than `count` when the peer closed or the time ran out.
std::vector<uint8_t> ReceiveBytes(int fd, size_t count, std::chrono::milliseconds timeout = 5000ms);

/// Receives until the peer closes or `timeout` passes in all.
std::vector<uint8_t> ReceiveUntilClosed(int fd, std::chrono::milliseconds timeout = 5000ms);

/// True when the peer has closed its side: a read finds the end of the stream within `timeout`
/// without any further byte before it.
bool PeerClosedWithoutData(int fd, std::chrono::milliseconds timeout = 5000ms);

/// Closes with a reset instead of an orderly shutdown, as a crashed peer would.
void AbortConnection(UniqueFd& fd);

/// Puts the default disposition of SIGPIPE in place, which ends the process: a send that raises
/// the signal then ends the test program instead of passing unnoticed.
void UseDefaultSigpipe();

/// Bytes as text, for readable failure messages: "b2 fa b1 fa".
std::string ToHex(std::span<const uint8_t> bytes);

}  // namespace sonvik::test
