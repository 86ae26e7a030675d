#pragma once

#include <cstdint>

namespace sonvik {

/// A fingerprint block in the coded form that the server protocol sends.
///
/// `data` is one bit stream, bit i being bit i mod 8 of byte i / 8, holding two coded runs back to
/// back without alignment: words 0-255 of the block, then the 86 words 256, 259, ..., 511. Each run
/// starts a new coded stream (its first word raw), as the fingerprint coder writes it. `byteCount`
/// is the bits of both runs divided by 8, rounded up; the bytes after it are 0.
///
/// Codes are 1 to 16 bits, so a packed block takes at most 2728 bytes: the buffer always suffices,
/// and decoding any content of it stays inside it.
struct CPackedFingerprintBlock {
  static constexpr uint32_t kDataBytes = 4096;

  uint8_t data[kDataBytes] = {};
  uint32_t byteCount = 0;
};

/// Words 256-511 of a block that the packed form keeps: every third, 86 in all.
inline constexpr int kPackedTailStride = 3;
inline constexpr int kPackedTailWords = 86;

/// Packs the 512 `words` into `out`, keeping words 0-255 exactly and every third of the rest.
/// Any thread may call it for its own `out`.
void PackFingerprintBlock(CPackedFingerprintBlock& out, const uint32_t words[512]);

/// Reads the two runs from the start of `data`, which must hold CPackedFingerprintBlock::kDataBytes
/// bytes (the `data` of a packed block), into the 512 words of `out`. Each kept word of 256-511
/// fills itself and the two words after it; the last (511) fills only itself. So a block whose
/// words 256-511 are 0 comes back unchanged.
void UnpackFingerprintBlock(uint32_t out[512], const uint8_t* data);

/// Seconds of the stream at sub-fingerprint `frameIndex` of the stream of `configuration`
/// (fingerprint_parameters.h): frameIndex x hop + first time.
double FrameIndexToTime(int32_t frameIndex, uint32_t configuration);

/// The sub-fingerprint of the stream of `configuration` at `seconds`, rounded half up, counted
/// from the first sub-fingerprint. 0 for a configuration without a hop (an all-zero entry).
int32_t TimeToFrameIndex(float seconds, uint32_t configuration);

}  // namespace sonvik
