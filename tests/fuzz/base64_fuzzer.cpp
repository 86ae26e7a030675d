// Base64 decoding of outside text (a result document's DATA), and encoding of any bytes.
//
// The input is the text to decode as it stands. Beside the sanitizers' view the harness checks
// that both decoders agree, that the output room the header promises is enough, that a failure
// leaves the lengths as documented, and that what decodes encodes back to text that decodes to the
// same bytes. The input's bytes are also encoded and decoded back.

#include <cstdint>
#include <cstring>
#include <vector>

#include "fingerprint/module/base64.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

constexpr uint32_t kUntouched = 0xA5A5A5A5;
constexpr char kPad = '=';

std::vector<char> Encode(const uint8_t* bytes, uint32_t length) {
  char* text = nullptr;
  uint32_t size = 0;
  SONVIK_FUZZ_CHECK(sonvik::Base64EncodeAlloc(bytes, length, &text, &size, true) ==
                    sonvik::kBase64Ok);
  SONVIK_FUZZ_CHECK(text != nullptr && size == (length + 2) / 3 * 4 + 1 && text[size - 1] == '\0');
  std::vector<char> copy(text, text + size - 1);
  delete[] text;
  return copy;
}

std::vector<uint8_t> Decode(const std::vector<char>& text) {
  uint8_t* bytes = nullptr;
  uint32_t length = kUntouched;
  SONVIK_FUZZ_CHECK(sonvik::Base64DecodeAlloc(text.data(), static_cast<uint32_t>(text.size()),
                                              &bytes, &length) == sonvik::kBase64Ok);
  std::vector<uint8_t> copy(bytes, bytes + length);
  delete[] bytes;
  return copy;
}

void CheckDecoding(const uint8_t* data, uint32_t size) {
  const auto* text = reinterpret_cast<const char*>(data);
  // Exactly the room the header asks for, so that one byte more is an overflow the sanitizer sees.
  const uint32_t room = size / 4 * 3;
  std::vector<uint8_t> out(room);
  uint8_t spare = 0;
  uint8_t* target = room == 0 ? &spare : out.data();
  uint32_t written = kUntouched;
  const int32_t plain = sonvik::Base64Decode(text, size, target, &written);

  uint8_t* allocated = reinterpret_cast<uint8_t*>(&spare);
  uint32_t allocatedLength = kUntouched;
  const int32_t alloc = sonvik::Base64DecodeAlloc(text, size, &allocated, &allocatedLength);

  SONVIK_FUZZ_CHECK(plain == alloc);
  if (plain != sonvik::kBase64Ok) {
    SONVIK_FUZZ_CHECK(plain == sonvik::kBase64Failed);
    SONVIK_FUZZ_CHECK(written == kUntouched);
    SONVIK_FUZZ_CHECK(allocated == nullptr && allocatedLength == 0);
    return;
  }
  SONVIK_FUZZ_CHECK(size != 0 && size % 4 == 0);
  SONVIK_FUZZ_CHECK(written <= room && allocatedLength == written && allocated != nullptr);
  SONVIK_FUZZ_CHECK(std::memcmp(allocated, target, written) == 0);
  delete[] allocated;

  // Text without padding uses every bit of every character, so it is the one encoding of its bytes.
  if (std::memchr(text, kPad, size) == nullptr) {
    SONVIK_FUZZ_CHECK(written == room);
    const std::vector<char> again = Encode(target, written);
    SONVIK_FUZZ_CHECK(again.size() == size && std::memcmp(again.data(), text, size) == 0);
  } else if (written > 0) {
    const std::vector<char> again = Encode(target, written);
    const std::vector<uint8_t> back = Decode(again);
    SONVIK_FUZZ_CHECK(back.size() == written && std::memcmp(back.data(), target, written) == 0);
  }
}

void CheckEncoding(const uint8_t* data, uint32_t size) {
  if (size == 0) return;
  const std::vector<char> text = Encode(data, size);
  const std::vector<uint8_t> back = Decode(text);
  SONVIK_FUZZ_CHECK(back.size() == size && std::memcmp(back.data(), data, size) == 0);

  // The plain encoder with one character too little room writes nothing.
  std::vector<char> tooSmall(text.size() - 1, '#');
  auto room = static_cast<uint32_t>(tooSmall.size());
  SONVIK_FUZZ_CHECK(sonvik::Base64Encode(data, size, tooSmall.data(), &room, false) ==
                    sonvik::kBase64Failed);
  SONVIK_FUZZ_CHECK(room == text.size() - 1);
  for (const char c : tooSmall) SONVIK_FUZZ_CHECK(c == '#');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto length = static_cast<uint32_t>(size);
  CheckDecoding(data, length);
  CheckEncoding(data, length);
  return 0;
}
