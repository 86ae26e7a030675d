#pragma once

#include <cstdint>

namespace sonvik {

// Base64 of RFC 4648: the standard alphabet (A-Z, a-z, 0-9, '+', '/') with '=' padding and no line
// breaks. Each group of three bytes becomes four characters, so `length` bytes take
// 4 x ceil(length / 3) characters. All four functions may be called from any thread.

inline constexpr int32_t kBase64Ok = 0;
inline constexpr int32_t kBase64Failed = -1;

/// Writes the text of `length` bytes of `in` into `out`, followed by a NUL when `terminate` is set.
/// *outSize gives the room in `out` on entry and the characters written (the NUL included) on
/// success. Returns kBase64Failed, writing nothing, when a pointer is null, `length` is 0 or the
/// room is too small.
int32_t Base64Encode(const uint8_t* in, uint32_t length, char* out, uint32_t* outSize,
                     bool terminate);

/// As Base64Encode into a new allocation of exactly the size needed, which the caller frees with
/// `delete[]`. On failure (a null pointer, `length` 0, no memory, or a text longer than a u32 size
/// can state) returns kBase64Failed with *out null and *outSize 0, where they are not null.
int32_t Base64EncodeAlloc(const uint8_t* in, uint32_t length, char** out, uint32_t* outSize,
                          bool terminate);

/// Decodes `length` characters of `in` into `out`, which must hold length / 4 x 3 bytes, and sets
/// *outLength to the bytes written. Decoding stops at the first '=': a group ended by "==" gives
/// one more byte, one ended by "=" two. Returns kBase64Failed when a pointer is null, `length` is 0
/// or not a multiple of 4, a character lies outside the alphabet (every byte of 0x80 and above
/// does), or a '=' stands in the first two places of a group; `out` may then hold some bytes, and
/// *outLength is not set.
int32_t Base64Decode(const char* in, uint32_t length, uint8_t* out, uint32_t* outLength);

/// As Base64Decode into a new allocation, which the caller frees with `delete[]`; *outLength is
/// the bytes decoded. On failure returns kBase64Failed with *out null and *outLength 0, where they
/// are not null.
int32_t Base64DecodeAlloc(const char* in, uint32_t length, uint8_t** out, uint32_t* outLength);

}  // namespace sonvik
