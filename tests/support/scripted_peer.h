#pragma once

// A peer on 127.0.0.1 that plays a fixed script on one accepted connection, on its own thread:
// for the protocol exchanges whose failure replies no real server can be asked to give.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_socket.h"

namespace sonvik::test {

/// One turn of the script: receive exactly `expect` bytes' worth (what arrived is kept for the test
/// to compare), then, after `replyDelay` and once `beforeReply` (when given) has returned true,
/// send `reply`; a `beforeReply` that returns false ends the script there. A step that expects
/// nothing only sends.
struct ScriptStep {
  std::vector<uint8_t> expect;
  std::vector<uint8_t> reply;
  std::chrono::milliseconds replyDelay{0};
  std::function<bool()> beforeReply{};
};

class ScriptedPeer {
 public:
  /// What the peer does once the script has run.
  enum class Ending {
    /// Keeps the connection and sends `trailer` (when not empty) until the client closes.
    kStayOpen,
    /// Closes its side at once.
    kClose,
  };

  ScriptedPeer(std::vector<ScriptStep> script, Ending ending = Ending::kStayOpen,
               std::vector<uint8_t> trailer = {});
  /// Waits for the script to end (the client must have closed or the waits run out).
  ~ScriptedPeer();

  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  uint16_t Port() const { return listener_.Port(); }

  /// Joins the peer's thread; then the getters below are final.
  void Finish();
  /// The bytes received for each step, in order, and whatever the client sent after the script.
  std::vector<std::vector<uint8_t>> Received() const;
  std::vector<uint8_t> ReceivedAfterScript() const;

 private:
  void Run(const std::vector<ScriptStep>& script, Ending ending,
           const std::vector<uint8_t>& trailer);

  LoopbackListener listener_;
  mutable std::mutex mutex_;
  std::vector<std::vector<uint8_t>> received_;
  std::vector<uint8_t> afterScript_;
  std::thread thread_;
};

}  // namespace sonvik::test
