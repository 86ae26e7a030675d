// Log records as they arrive from the wire: records follow each other with no framing, so the
// input is read record after record through the memory reader until it fails or ends.
//
// Each record that arrived is also turned into its text line (the date's fields may hold anything
// a peer sent). A record that was read whole is written again, read back and written once more:
// the two readings must agree and the two writings must be the same bytes.

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/log_sinks/remote_log_client.h"
#include "runtime/streams/memory_reader.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/serialized_bytes.h"

namespace {

void CheckRoundTrip(const sonvik::CLogRecord& record) {
  const std::vector<uint8_t> first = sonvik::fuzz::SerializedBytes(record);
  sonvik::CMemoryReader reader(first);
  sonvik::CLogRecord again;
  again.Deserialize(reader);
  SONVIK_FUZZ_CHECK(reader.IsOk() && reader.GetRemaining() == 0);
  SONVIK_FUZZ_CHECK(again.GetName() == record.GetName());
  SONVIK_FUZZ_CHECK(again.GetAddress() == record.GetAddress());
  SONVIK_FUZZ_CHECK(again.GetMessage() == record.GetMessage());
  SONVIK_FUZZ_CHECK(again.GetLevel() == record.GetLevel());
  SONVIK_FUZZ_CHECK(again.GetDate() == record.GetDate());
  SONVIK_FUZZ_CHECK(sonvik::fuzz::SerializedBytes(again) == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sonvik::CMemoryReader reader(std::span<const uint8_t>(data, size));
  while (reader.IsOk() && reader.GetRemaining() > 0) {
    sonvik::CLogRecord record;
    record.Deserialize(reader);
    (void)record.ToString();
    if (!reader.IsOk()) break;
    CheckRoundTrip(record);
  }
  return 0;
}
