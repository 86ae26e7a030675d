#include "runtime/log_sinks/socket_log_sink.h"

namespace sonvik {

CSocketLogSink::CSocketLogSink(const std::string& address, const std::string& name,
                               const std::string& host, int port)
    : address_(address), name_(name), client_(host, port) {}

void CSocketLogSink::Write(const std::string& text, int level) {
  client_.Send(CLogRecord(name_, address_, text, level));
}

bool CSocketLogSink::IsReady() {
  return client_.IsConnected();
}

}  // namespace sonvik
