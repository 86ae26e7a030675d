#pragma once

#include <cstdint>

namespace sonvik {

// The compressed fingerprint record: little-endian u32 words.
//
//   word  bytes   content
//   0     0-3     kCompressedFormatWord0 (0x00010000)
//   1     4-7     kCompressedFormatWord1 (0x00010001)
//   2     8-11    id of the code table (kDefaultCodeTableId for the built-in code)
//   3     12-15   offset of stream 1 in words from the record's start: kCompressedHeaderWords (7)
//   4     16-19   c1, sub-fingerprints in stream 1 (the 3-second stream), at least 1
//   5     20-23   offset of stream 2 in words: 7 + ceil(b1 / 32), b1 the bits of coded stream 1
//   6     24-27   c2, sub-fingerprints in stream 2 (the 6-second stream), 0 or more
//   7...          stream 1: c1 words coded as a new stream from bit 0 of word 7
//   word 5...     stream 2: c2 words coded as a new stream from bit 0 of that word
//
// The record ends with the last word that holds a bit of stream 2, so its length in bytes is
// 4 x (word 5 + ceil(b2 / 32)), b2 being 0 when c2 is 0. The bits of each stream's last word above
// its final code are 0.
//
// Example: stream 1 of the words 5 and 4, stream 2 empty. The XOR 1 codes as byte 1 (four bits,
// value 8) and three one-bit codes of byte 0, so b1 = 32 + 7 = 39 and the record is the 9 words
//   00010000 00010001 651851FA 00000007 00000002 00000009 00000000 00000005 00000078
//
// A reader accepts a record only when it holds at least the seven header words, words 0 and 1 are
// the two format words, both streams lie inside the record, the bits consumed by stream 1 fill
// exactly word 5 - word 3 words and those of stream 2 exactly (length / 4) - word 5 words. It
// refuses a count above MaxCodedWords (coded_stream.h) of its stream's bits before it
// allocates room for the words.

inline constexpr uint32_t kCompressedFormatWord0 = 0x00010000;
inline constexpr uint32_t kCompressedFormatWord1 = 0x00010001;
inline constexpr uint32_t kCompressedHeaderWords = 7;

// Indices of the header words.
inline constexpr int kCompressedFormat0Index = 0;
inline constexpr int kCompressedFormat1Index = 1;
inline constexpr int kCompressedTableIdIndex = 2;
inline constexpr int kCompressedStream1OffsetIndex = 3;
inline constexpr int kCompressedStream1CountIndex = 4;
inline constexpr int kCompressedStream2OffsetIndex = 5;
inline constexpr int kCompressedStream2CountIndex = 6;

}  // namespace sonvik
