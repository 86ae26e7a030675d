#include "tests/support/scripted_peer.h"

namespace sonvik::test {

namespace {

// Long enough for any sanitizer, short enough that a broken client fails the test rather than
// hanging it.
constexpr std::chrono::milliseconds kAcceptWait = 3000ms;
constexpr std::chrono::milliseconds kStepWait = 3000ms;

}  // namespace

ScriptedPeer::ScriptedPeer(std::vector<ScriptStep> script, Ending ending,
                           std::vector<uint8_t> trailer)
    : thread_([this, script = std::move(script), ending, trailer = std::move(trailer)] {
        Run(script, ending, trailer);
      }) {}

ScriptedPeer::~ScriptedPeer() {
  Finish();
}

void ScriptedPeer::Finish() {
  if (thread_.joinable()) {
    thread_.join();
  }
}

void ScriptedPeer::Run(const std::vector<ScriptStep>& script, Ending ending,
                       const std::vector<uint8_t>& trailer) {
  UniqueFd connection = listener_.Accept(kAcceptWait);
  if (!connection.IsValid()) {
    return;
  }
  for (const ScriptStep& step : script) {
    std::vector<uint8_t> got = ReceiveBytes(connection.Get(), step.expect.size(), kStepWait);
    const bool complete = got.size() == step.expect.size();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_.push_back(std::move(got));
    }
    if (!complete) {
      return;
    }
    std::this_thread::sleep_for(step.replyDelay);
    if (step.beforeReply && !step.beforeReply()) {
      return;
    }
    if (!step.reply.empty() && !SendAll(connection.Get(), step.reply)) {
      return;
    }
  }
  if (ending == Ending::kClose) {
    return;
  }
  if (!trailer.empty()) {
    SendAll(connection.Get(), trailer);
  }
  std::vector<uint8_t> rest = ReceiveUntilClosed(connection.Get(), kStepWait);
  std::lock_guard<std::mutex> lock(mutex_);
  afterScript_ = std::move(rest);
}

std::vector<std::vector<uint8_t>> ScriptedPeer::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::vector<uint8_t> ScriptedPeer::ReceivedAfterScript() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return afterScript_;
}

}  // namespace sonvik::test
