#pragma once

#include <cstddef>
#include <cstdint>

namespace sonvik {

class CChromaData;

// The chroma blob: the byte form of a CChromaData record. Every number is little-endian, with no
// padding; S is the score count and K the frame count of the record.
//
//   offset      size  content
//   0           4     magic "CHR " (no terminator)
//   4           4     version "1.0 " (no terminator)
//   8           4     u32 total length of the blob in bytes: 44 + 4 S + 2 x bins x K
//   12          4     f32 sample rate of the analysed audio, 5512.5
//   16          4     f32 duration in seconds, K x samples per frame / 5512.5
//   20          4     u32 samples per chroma frame, 1024
//   24          4     u32 bins per frame, 12
//   28          4     u32 S
//   32          4     u32 4 S, the byte count of the scores
//   36          4 S   f32[S] the segment scores, in segment order
//   36 + 4 S    4     u32 K
//   40 + 4 S    4     u32 2 x bins x K, the byte count of the frames
//   44 + 4 S    ...   u16 frames: all K values of pitch class 1, then of pitch class 2, ...
//
// Example: one segment and one frame make 72 bytes, the frames starting at offset 48.
// A reader rejects a blob whose magic or version differ, whose length field is not its size, or
// whose byte counts disagree with S, bins and K.

inline constexpr char kChromaBlobMagic[] = "CHR ";
inline constexpr char kChromaBlobVersion[] = "1.0 ";
/// Bytes of the blob around the scores and the frames.
inline constexpr size_t kChromaBlobFixedBytes = 44;
inline constexpr size_t kChromaBlobLengthOffset = 8;

/// Sets the record's magic and version and writes its blob from the record's sample rate,
/// duration, samples per frame, bins, scores and frames, taken as they are (`scores` must hold
/// scoreCount values and `data` dataBytes bytes). The new blob replaces the one the record held,
/// which is freed. Returns kChromaOk, or kChromaNoMemory with the record's blob empty.
int32_t WriteChromaBlob(CChromaData& record) noexcept;

}  // namespace sonvik
