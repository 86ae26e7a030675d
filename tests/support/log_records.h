#pragma once

// The log records that a log server reads off one connection. Header only: it is compiled into
// the test programs that link the runtime library.

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/log_sinks/remote_log_client.h"
#include "runtime/streams/memory_reader.h"

namespace sonvik::test {

struct ReceivedLogRecords {
  std::vector<CLogRecord> records;
  /// False when bytes were left over that do not make a whole record.
  bool whole = true;
};

/// The records in `bytes`, in the order they arrived.
inline ReceivedLogRecords DecodeLogRecords(std::span<const uint8_t> bytes) {
  ReceivedLogRecords received;
  CMemoryReader reader(bytes);
  while (reader.GetRemaining() > 0) {
    CLogRecord record;
    record.Deserialize(reader);
    if (!reader.IsOk()) {
      received.whole = false;
      break;
    }
    received.records.push_back(record);
  }
  return received;
}

}  // namespace sonvik::test
