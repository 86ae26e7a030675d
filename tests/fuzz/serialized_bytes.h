#pragma once

#include <cstdint>
#include <vector>

#include "runtime/streams/memory_writer.h"
#include "tests/fuzz/fuzz_input.h"

namespace sonvik::fuzz {

/// The bytes that `records` write through the memory writer, one after the other. A record that
/// its own writer refuses is a finding: everything a reader accepted must be writable again.
template <typename... Records>
std::vector<uint8_t> SerializedBytes(const Records&... records) {
  CMemoryWriter writer;
  (records.Serialize(writer), ...);
  SONVIK_FUZZ_CHECK(writer.IsOk());
  return {writer.GetBytes().begin(), writer.GetBytes().end()};
}

}  // namespace sonvik::fuzz
