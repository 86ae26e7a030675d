// The header at the start of a `.fp` file, read from the input through the memory reader.
//
// Every check is asked of whatever was read. A header that reads as valid is written again (the
// library always writes its own version, with the trailer) and read back: the second reading must
// be valid with the same fields, and writing it must give the same bytes once more.

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "runtime/streams/memory_reader.h"
#include "storage/files/fingerprint_file_header.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/serialized_bytes.h"

namespace {

using sonvik::CFingerprintFileHeader;

bool SameDouble(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckRoundTrip(const CFingerprintFileHeader& header) {
  const std::vector<uint8_t> first = sonvik::fuzz::SerializedBytes(header);
  sonvik::CMemoryReader reader(first);
  CFingerprintFileHeader again;
  again.Deserialize(reader);
  SONVIK_FUZZ_CHECK(again.IsValid() && reader.GetRemaining() == 0);
  SONVIK_FUZZ_CHECK(again.GetVersion() == CFingerprintFileHeader::kWrittenVersion);
  SONVIK_FUZZ_CHECK(again.GetCodeTableId() == header.GetCodeTableId());
  SONVIK_FUZZ_CHECK(again.GetBlockLength() == header.GetBlockLength());
  SONVIK_FUZZ_CHECK(again.GetNameLength() == header.GetNameLength());
  SONVIK_FUZZ_CHECK(again.GetName() == header.GetName());
  SONVIK_FUZZ_CHECK(again.GetDateTime() == header.GetDateTime());
  SONVIK_FUZZ_CHECK(SameDouble(again.GetSpan(), header.GetSpan()));
  SONVIK_FUZZ_CHECK(again.GetTrailer() == header.GetTrailer());
  SONVIK_FUZZ_CHECK(sonvik::fuzz::SerializedBytes(again) == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sonvik::CMemoryReader reader(std::span<const uint8_t>(data, size));
  CFingerprintFileHeader header;
  header.Deserialize(reader);
  const bool valid = header.IsValid();
  SONVIK_FUZZ_CHECK(valid == reader.IsOk());
  SONVIK_FUZZ_CHECK(header.IsMagicValid() == valid);
  SONVIK_FUZZ_CHECK(header.IsVersionSupported() == valid);
  SONVIK_FUZZ_CHECK(header.IsNameValid() == valid);
  (void)header.IsTrailerValid();
  (void)header.IsCodeTableValid();
  SONVIK_FUZZ_CHECK(header.GetName().size() <= header.GetNameLength() || !valid);
  (void)header.GetDateTime().ToString();
  if (valid) CheckRoundTrip(header);
  return 0;
}
