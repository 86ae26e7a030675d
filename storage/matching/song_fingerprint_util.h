#pragma once

#include <cstdint>

namespace sonvik {

struct CCompressedFingerprint;
class CFingerprintBlockList;
class CSongFingerprintComparison;
class CUncompressedFingerprint;

/// The matching tools for raw fingerprints: cutting a stream into fingerprint blocks, comparing
/// two fingerprints block by block by bit errors, and converting between the raw and the
/// compressed form.
///
/// A block length of 3 selects the 3-second stream (configuration 3 of fingerprint_parameters.h),
/// 6 the 6-second stream. All operations are static and keep no state; any thread may call them
/// for records of its own. They throw std::bad_alloc when memory runs out.
class CSongFingerprintUtil {
 public:
  static constexpr uint32_t kSuccess = 0;
  /// Not returned by any operation here; kept for the text table.
  static constexpr uint32_t kInputOutputError = 1;
  static constexpr uint32_t kBadCompressedData = 3;
  static constexpr uint32_t kIllegalBlockLength = 4;

  /// Cuts the stream of `blockLength` into `blocks`: block b holds sub-fingerprints 256b to
  /// 256b + 255 in words 0-255 and zeros in words 256-511; the words after the last whole block are
  /// dropped. The list is emptied first. Too little for one block is no failure: kSuccess, an
  /// empty list and a warning line. kIllegalBlockLength (logged) for a length other than 3 or 6.
  static uint32_t ConvertToFingerprintBlocks(const CUncompressedFingerprint& fingerprint,
                                             int32_t blockLength, CFingerprintBlockList& blocks);

  /// For every block of `query`'s stream of `blockLength`, searches `reference`'s stream,
  /// sub-sampled by 4, at every position and phase for the fewest bit errors, and stores in
  /// `result` (its arrays replaced) one entry per query block: the offset, in the reference's own
  /// sub-fingerprints, of the frame that lines up with the block's first sub-fingerprint, and the
  /// estimated bit error rate of the whole block. The earliest position wins a tie. A block that
  /// finds no position (a reference under 256 sub-fingerprints) gets offset -1 and rate 262144.
  /// kIllegalBlockLength for a length other than 3 or 6, with `result` untouched.
  static uint32_t CompareSongFingerprints(const CUncompressedFingerprint& query,
                                          const CUncompressedFingerprint& reference,
                                          int32_t blockLength, CSongFingerprintComparison& result);

  /// Compresses both streams into a record that `out` owns (free it with delete[] out.data),
  /// with the raw fingerprint's duration and silence percentage. `out` must not borrow its data:
  /// the bytes it holds are freed first. An empty 3-second stream gives a record of length 0.
  /// Always kSuccess.
  static uint32_t ConvertToCompressedFingerprint(const CUncompressedFingerprint& fingerprint,
                                                 CCompressedFingerprint& out);

  /// Decodes the compressed record into `out`, replacing its streams and copying the record's
  /// duration and silence percentage. kBadCompressedData when the record is not a whole, consistent
  /// record (compressed_fingerprint_reader.h); `out` then holds no stream data, but the duration
  /// and silence percentage.
  static uint32_t ConvertToUncompressedFingerprint(const CCompressedFingerprint& record,
                                                   CUncompressedFingerprint& out);

  /// A static text for `code`: "success", "I/O Error", else "an undefined error occurred".
  static const char* GetErrorText(uint32_t code);
};

}  // namespace sonvik
