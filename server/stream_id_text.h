#pragma once

#include <ace/Thread_Mutex.h>

#include <string>

namespace sonvik {

/// The proxy's stream id, which the user's thread sets, the send thread replaces when blocks of
/// another stream arrive, and the connecting and event-loop threads read for requests and log
/// lines. Each access is a whole copy under the text's own lock, so no reader sees half a write.
class CStreamIdText {
 public:
  explicit CStreamIdText(const std::string& text) : text_(text) {}

  CStreamIdText(const CStreamIdText&) = delete;
  CStreamIdText& operator=(const CStreamIdText&) = delete;

  std::string Get() const;
  void Set(const std::string& text);

 private:
  mutable ACE_Thread_Mutex lock_;
  std::string text_;
};

}  // namespace sonvik
