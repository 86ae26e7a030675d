/*
 * Checks the Base64 encoder and decoder in two forms: the plain calls fill a buffer of the
 * caller's, the Alloc calls hand back an array that the caller releases with delete[]. For the
 * plain encoder the size goes in as the room and comes back as what was written, so a test sets it
 * again before offering a different room. Fixed vectors pin the exact text, round trips cover
 * lengths 1 to 300, and the remaining tests pin refusals, which return -1, and the stop at the
 * first pad.
 */
#include "fingerprint/module/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace sonvik {
namespace {

const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

struct Vector {
  std::string bytes;
  std::string text;
};

// The test vectors of RFC 4648, section 10, but the empty one (length 0 is refused).
const Vector kRfcVectors[] = {{"f", "Zg=="},        {"fo", "Zm8="},        {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};

TEST(Base64Test, EncodesTheRfcVectors) {
  for (const Vector& v : kRfcVectors) {
    const auto length = static_cast<uint32_t>(v.bytes.size());
    // Four characters for "f" plus the NUL make 5. The '#' filling would show in the comparison if
    // the NUL were not written.
    std::string text(v.text.size() + 1, '#');
    uint32_t size = static_cast<uint32_t>(text.size());
    ASSERT_EQ(Base64Encode(Bytes(v.bytes), length, text.data(), &size, true), 0);
    EXPECT_EQ(size, v.text.size() + 1);
    EXPECT_STREQ(text.c_str(), v.text.c_str());

    // Without the NUL the text needs one byte less, and not one byte less than that.
    std::string bare(v.text.size(), '#');
    size = static_cast<uint32_t>(bare.size());
    ASSERT_EQ(Base64Encode(Bytes(v.bytes), length, bare.data(), &size, false), 0);
    EXPECT_EQ(size, v.text.size());
    EXPECT_EQ(bare, v.text);
    size = static_cast<uint32_t>(bare.size());
    EXPECT_EQ(Base64Encode(Bytes(v.bytes), length, bare.data(), &size, true), -1);
    size = static_cast<uint32_t>(bare.size() - 1);
    EXPECT_EQ(Base64Encode(Bytes(v.bytes), length, bare.data(), &size, false), -1);

    char* allocated = nullptr;
    // The size still holds the short room of the refused call, yet this succeeds: the allocating
    // form does not take it as a limit. With no NUL asked for, the string must be built from the
    // size.
    ASSERT_EQ(Base64EncodeAlloc(Bytes(v.bytes), length, &allocated, &size, false), 0);
    EXPECT_EQ(std::string(allocated, size), v.text);
    delete[] allocated;
  }
}

TEST(Base64Test, DecodesTheRfcVectors) {
  for (const Vector& v : kRfcVectors) {
    const auto length = static_cast<uint32_t>(v.text.size());
    // Three bytes per group is the upper bound; padding lowers it, so "Zg==" has room for 3 and
    // writes 1.
    std::vector<uint8_t> bytes(length / 4 * 3);
    uint32_t written = 0;
    ASSERT_EQ(Base64Decode(v.text.data(), length, bytes.data(), &written), 0);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + written), v.bytes);

    uint8_t* allocated = nullptr;
    ASSERT_EQ(Base64DecodeAlloc(v.text.data(), length, &allocated, &written), 0);
    EXPECT_EQ(std::string(allocated, allocated + written), v.bytes);
    delete[] allocated;
  }
}

TEST(Base64Test, RoundTripsEveryByteValueAndLength) {
  std::mt19937 random(2);
  for (uint32_t length = 1; length <= 300; ++length) {
    std::vector<uint8_t> bytes(length);
    // Counting up covers all 256 byte values once the length reaches 256; beyond that the fixed
    // seed keeps the random bytes the same on each run.
    for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i < 256 ? i : random());
    char* text = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(Base64EncodeAlloc(bytes.data(), length, &text, &size, true), 0);
    // Groups are rounded up: length 4 gives (4 + 2) / 3 * 4 + 1 = 9, two groups and the NUL.
    EXPECT_EQ(size, (length + 2) / 3 * 4 + 1);
    uint8_t* decoded = nullptr;
    uint32_t decodedLength = 0;
    ASSERT_EQ(Base64DecodeAlloc(text, size - 1, &decoded, &decodedLength), 0);
    EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + decodedLength), bytes);
    delete[] text;
    delete[] decoded;
  }
}

TEST(Base64Test, RefusesWhatIsNotBase64) {
  const std::string refused[] = {
      "Zm9vY",    // not a multiple of four
      "Zm9\xC1",  // 0xC1 would be 'A' by its low seven bits
      "Zm9v\x80\x80\x80\x80",
      "Zm 9",  // outside the alphabet
      "=AAA",
      "A===",  // '=' in the first two places of a group
  };
  for (const std::string& text : refused) {
    std::vector<uint8_t> bytes(text.size());
    uint32_t written = 77;
    EXPECT_EQ(Base64Decode(text.data(), static_cast<uint32_t>(text.size()), bytes.data(), &written),
              -1)
        << text;
    // A non-null start shows that the failed call itself resets the pointer.
    uint8_t* allocated = reinterpret_cast<uint8_t*>(&written);
    EXPECT_EQ(
        Base64DecodeAlloc(text.data(), static_cast<uint32_t>(text.size()), &allocated, &written),
        -1);
    EXPECT_EQ(allocated, nullptr);
    EXPECT_EQ(written, 0u);
  }
  uint8_t byte = 0;
  // Eight characters are ample for one byte, so lack of room cannot be the cause of the two
  // encoder refusals below.
  uint32_t size = 8;
  char text[8];
  EXPECT_EQ(Base64Encode(&byte, 0, text, &size, false), -1);
  EXPECT_EQ(Base64Encode(nullptr, 1, text, &size, false), -1);
  EXPECT_EQ(Base64Decode("Zg==", 4, nullptr, &size), -1);
}

TEST(Base64Test, DecodingStopsAtTheFirstPad) {
  // Whatever follows the first '=' is not read; the decoded size is what was decoded.
  const std::string text = "Zg==Zm9v";
  uint8_t* allocated = nullptr;
  uint32_t written = 0;
  ASSERT_EQ(Base64DecodeAlloc(text.data(), 8, &allocated, &written), 0);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(allocated[0], 'f');
  delete[] allocated;
}

TEST(Base64Test, SizesDoNotWrap) {
  // 0xC0000000 bytes take 2^32 characters: a u32 size would wrap to 0 and pass any room check.
  const uint32_t huge = 0xC0000000;
  const uint8_t byte = 0;
  char text[16];
  uint32_t size = sizeof text;
  // Only one byte really exists behind the pointer, so the length must be refused before the input
  // is read.
  EXPECT_EQ(Base64Encode(&byte, huge, text, &size, false), -1);
  EXPECT_EQ(size, sizeof text);
  char* allocated = text;
  EXPECT_EQ(Base64EncodeAlloc(&byte, huge, &allocated, &size, false), -1);
  EXPECT_EQ(allocated, nullptr);
  EXPECT_EQ(size, 0u);
}

}  // namespace
}  // namespace sonvik
