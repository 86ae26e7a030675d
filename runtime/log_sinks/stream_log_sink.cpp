#include "runtime/log_sinks/stream_log_sink.h"

#include <stdio.h>

#include <iostream>

namespace sonvik {

void CStreamLogSink::Write(const std::string& text, int /*level*/) {
  // The line goes out whole while the standard output is held: other threads print on it without
  // the logging lock (the remote log path's own lines, among them), and the stream writes each
  // piece of the line through the C stream.
  flockfile(stdout);
  std::cout << name_ << ' ' << text << '\n' << std::flush;
  funlockfile(stdout);
}

}  // namespace sonvik
