#pragma once

// Collects every line that the logging core produces, of every level, while the capture is
// installed: it takes the place of the flight recorder. Header only, so that only the test
// programs that link the runtime library compile it.

#include <mutex>
#include <string>
#include <vector>

#include "runtime/log/flight_recorder_base.h"
#include "runtime/log/log.h"

namespace sonvik::test {

class LogCapture {
 public:
  LogCapture() : previous_(SetFlightRecorder(new Recorder(*this))) {}
  ~LogCapture() { delete SetFlightRecorder(previous_); }

  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

  /// True when some line holds `text`.
  bool Contains(const std::string& text) const {
    for (const std::string& line : Lines()) {
      if (line.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

 private:
  class Recorder : public CFlightRecorderBase {
   public:
    explicit Recorder(LogCapture& owner) : owner_(owner) {}
    void Record(const std::string& line) override {
      std::lock_guard<std::mutex> lock(owner_.mutex_);
      owner_.lines_.push_back(line);
    }
    bool Dump(std::string& path) override {
      path = "(captured)";
      return false;
    }

   private:
    LogCapture& owner_;
  };

  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  CFlightRecorderBase* previous_;
};

}  // namespace sonvik::test
