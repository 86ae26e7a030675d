#pragma once

#include <string>

#include "runtime/log/log_sink.h"

namespace sonvik {

/// Appends each message, ended by a newline, to a log file. The file is opened and closed for
/// every message, so other programs may move or read it in between, and each message with its
/// newline reaches the file in one write, so programs appending to one file never break each
/// other's lines. Failures are printed on the standard error stream (never logged) and the message
/// is lost, or what of it went out (a full disk cuts it short). The sink's next message that goes
/// out then ends that half line first, unless the file ends a line by then, so it begins a line
/// of its own; a sink made afresh knows of no half line. Called under the logging lock.
class CFileLogSink : public CLogSink {
 public:
  /// A sink with an empty `logFile` is never active and writes nothing. `name` is kept but not
  /// written.
  CFileLogSink(const std::string& name, const std::string& logFile);
  ~CFileLogSink() override = default;

  /// Writes `text`, and a newline unless it ends with one. `level` is not used.
  void Write(const std::string& text, int level) override;

 private:
  std::string name_;
  std::string logFile_;
  bool active_;
  // A message of this sink's was cut short and left the file's last line without its newline.
  bool lineLeftOpen_ = false;
};

}  // namespace sonvik
