#pragma once

#include <cstdint>
#include <vector>

#include "fingerprint/records/compressed_fingerprint.h"

namespace sonvik {

/// What reading a compressed fingerprint record found.
enum class CompressedRecordStatus {
  kDecoded,
  /// No data, fewer bytes than the header, or other words than the two format words.
  kBadHeader,
  /// The first (3-second) stream's offsets or count point outside the record, or its codes do not
  /// fill exactly the words up to the second stream.
  kBadFirstStream,
  /// The same for the second (6-second) stream, which runs to the record's last whole word.
  kBadSecondStream,
};

/// Decodes both streams of the compressed record `record` (compressed_fingerprint_format.h)
/// into `threeSecond` and `sixSecond`. The record is outside input: it may lie at any byte address,
/// and nothing outside its `length` bytes is read. A count larger than the stream's words could
/// hold is refused before anything is allocated, so the words allocated stay within a small
/// multiple of the record's size. The code table id is not checked.
///
/// On any status but kDecoded both vectors are empty. Throws std::bad_alloc when the words cannot
/// be allocated. Any thread may call it.
CompressedRecordStatus ReadCompressedFingerprint(const CCompressedFingerprint& record,
                                                 std::vector<uint32_t>& threeSecond,
                                                 std::vector<uint32_t>& sixSecond);

}  // namespace sonvik
