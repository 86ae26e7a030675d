#include "runtime/log_sinks/stream_log_sink.h"

#include <iostream>

namespace sonvik {

void CStreamLogSink::Write(const std::string& text, int /*level*/) {
  std::cout << name_ << ' ' << text << '\n' << std::flush;
}

}  // namespace sonvik
