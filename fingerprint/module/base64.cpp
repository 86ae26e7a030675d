#include "fingerprint/module/base64.h"

#include <array>
#include <cstdint>
#include <new>

namespace sonvik {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr int kGroupBytes = 3;
constexpr int kGroupChars = 4;
constexpr int kFieldBits = 6;
constexpr uint32_t kFieldMask = 0x3F;
constexpr uint8_t kNotInAlphabet = 0xFF;

// Value of each character of the alphabet; every other byte, 0x80 and above included, is refused.
constexpr std::array<uint8_t, 256> MakeReverseAlphabet() {
  std::array<uint8_t, 256> reverse{};
  for (auto& value : reverse) value = kNotInAlphabet;
  for (uint8_t i = 0; i < 64; ++i) reverse[static_cast<uint8_t>(kAlphabet[i])] = i;
  return reverse;
}
constexpr std::array<uint8_t, 256> kReverseAlphabet = MakeReverseAlphabet();

// Characters for `length` bytes, wide enough for any u32 length.
uint64_t EncodedChars(uint32_t length) {
  return (static_cast<uint64_t>(length) + kGroupBytes - 1) / kGroupBytes * kGroupChars;
}

void EncodeText(const uint8_t* in, uint32_t length, char* out) {
  uint32_t i = 0;
  for (; length - i >= kGroupBytes; i += kGroupBytes) {
    const uint32_t group = uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2];
    for (int k = 0; k < kGroupChars; ++k) {
      *out++ = kAlphabet[(group >> (kFieldBits * (kGroupChars - 1 - k))) & kFieldMask];
    }
  }
  const uint32_t left = length - i;
  if (left == 0) return;
  // A last group of one or two bytes is padded with zero bits to whole characters, then '='.
  const uint32_t group = uint32_t{in[i]} << 16 | (left == 2 ? uint32_t{in[i + 1]} << 8 : 0);
  *out++ = kAlphabet[(group >> 18) & kFieldMask];
  *out++ = kAlphabet[(group >> 12) & kFieldMask];
  *out++ = left == 2 ? kAlphabet[(group >> 6) & kFieldMask] : kPad;
  *out++ = kPad;
}

// Decodes into at most `room` bytes; false for a character outside the alphabet or a misplaced '='.
bool DecodeText(const char* in, uint32_t length, uint8_t* out, uint32_t room, uint32_t* written) {
  uint32_t count = 0;
  uint32_t gathered = 0;
  for (uint32_t i = 0; i < length; ++i) {
    const int place = static_cast<int>(i % kGroupChars);
    if (in[i] == kPad) {
      // Characters of the group left, the '=' included: two end a group of one byte, one a group
      // of two bytes. Whatever follows the first '=' is not read.
      const int left = kGroupChars - place;
      const uint32_t extra = left == 2 ? 1 : left == 1 ? 2 : 0;
      if (extra == 0 || room - count < extra) return false;
      if (extra == 1) {
        out[count++] = static_cast<uint8_t>(gathered >> 4);
      } else {
        out[count++] = static_cast<uint8_t>(gathered >> 10);
        out[count++] = static_cast<uint8_t>(gathered >> 2);
      }
      *written = count;
      return true;
    }
    const uint8_t value = kReverseAlphabet[static_cast<uint8_t>(in[i])];
    if (value == kNotInAlphabet) return false;
    gathered = gathered << kFieldBits | value;
    if (place == kGroupChars - 1) {
      if (room - count < kGroupBytes) return false;
      out[count++] = static_cast<uint8_t>(gathered >> 16);
      out[count++] = static_cast<uint8_t>(gathered >> 8);
      out[count++] = static_cast<uint8_t>(gathered);
      gathered = 0;
    }
  }
  *written = count;
  return true;
}

bool IsDecodableLength(uint32_t length) {
  return length != 0 && length % kGroupChars == 0;
}

}  // namespace

int32_t Base64Encode(const uint8_t* in, uint32_t length, char* out, uint32_t* outSize,
                     bool terminate) {
  if (in == nullptr || out == nullptr || outSize == nullptr || length == 0) return kBase64Failed;
  const uint64_t needed = EncodedChars(length) + (terminate ? 1 : 0);
  if (*outSize < needed) return kBase64Failed;
  EncodeText(in, length, out);
  if (terminate) out[needed - 1] = '\0';
  *outSize = static_cast<uint32_t>(needed);
  return kBase64Ok;
}

int32_t Base64EncodeAlloc(const uint8_t* in, uint32_t length, char** out, uint32_t* outSize,
                          bool terminate) {
  if (out != nullptr) *out = nullptr;
  if (outSize != nullptr) *outSize = 0;
  if (in == nullptr || out == nullptr || outSize == nullptr || length == 0) return kBase64Failed;
  const uint64_t needed = EncodedChars(length) + (terminate ? 1 : 0);
  if (needed > UINT32_MAX) return kBase64Failed;
  auto size = static_cast<uint32_t>(needed);
  char* text = new (std::nothrow) char[size];
  if (text == nullptr) return kBase64Failed;
  if (Base64Encode(in, length, text, &size, terminate) != kBase64Ok) {
    delete[] text;
    return kBase64Failed;
  }
  *out = text;
  *outSize = size;
  return kBase64Ok;
}

int32_t Base64Decode(const char* in, uint32_t length, uint8_t* out, uint32_t* outLength) {
  if (in == nullptr || out == nullptr || outLength == nullptr || !IsDecodableLength(length)) {
    return kBase64Failed;
  }
  const uint32_t room = length / kGroupChars * kGroupBytes;
  return DecodeText(in, length, out, room, outLength) ? kBase64Ok : kBase64Failed;
}

int32_t Base64DecodeAlloc(const char* in, uint32_t length, uint8_t** out, uint32_t* outLength) {
  if (out != nullptr) *out = nullptr;
  if (outLength != nullptr) *outLength = 0;
  if (in == nullptr || out == nullptr || outLength == nullptr || !IsDecodableLength(length)) {
    return kBase64Failed;
  }
  // The padding at the end tells the size; length / 4 x 3 cannot wrap as length x 3 / 4 would.
  uint32_t room = length / kGroupChars * kGroupBytes;
  if (in[length - 2] == kPad) {
    room -= 2;
  } else if (in[length - 1] == kPad) {
    room -= 1;
  }
  uint8_t* bytes = new (std::nothrow) uint8_t[room];
  if (bytes == nullptr) return kBase64Failed;
  uint32_t written = 0;
  if (!DecodeText(in, length, bytes, room, &written)) {
    delete[] bytes;
    return kBase64Failed;
  }
  *out = bytes;
  *outLength = written;
  return kBase64Ok;
}

}  // namespace sonvik
