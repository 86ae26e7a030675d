#pragma once

#include <cstdint>
#include <vector>

#include "fingerprint/records/compressed_fingerprint.h"

namespace sonvik {

/// Builds compressed fingerprint records (compressed_fingerprint_format.h) with the built-in code
/// and owns the last one it built. One compressor serves one thread at a time.
class CFingerprintCompressor {
 public:
  CFingerprintCompressor() = default;
  CFingerprintCompressor(const CFingerprintCompressor&) = delete;
  CFingerprintCompressor& operator=(const CFingerprintCompressor&) = delete;
  ~CFingerprintCompressor() = default;

  /// Builds the record of the two sub-fingerprint streams and lends it to `out`: out.data points
  /// into this compressor and stays valid until the next Compress that builds a record, or the
  /// compressor's destruction. Sets out.length to the record's bytes and out.silencePercentage to
  /// -1; out.duration is left to the caller.
  /// An empty 3-second stream builds nothing: out.length becomes 0, out.data is left as it was, and
  /// the previous record stays in place.
  /// Throws std::bad_alloc when the record cannot be allocated or would exceed what its u32 length
  /// can state; out (but for the silence percentage) and the previous record are then unchanged.
  void Compress(const std::vector<uint32_t>& threeSecond, const std::vector<uint32_t>& sixSecond,
                CCompressedFingerprint& out);

 private:
  std::vector<uint32_t> buffer_;
};

}  // namespace sonvik
