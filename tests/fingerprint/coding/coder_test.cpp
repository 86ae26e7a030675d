/*
 * Encodes word streams, compares them with a bit-by-bit reference writer and decodes them back.
 * Encode and Decode begin a new stream on every call, whereas EncodeAt and DecodeAt carry on from
 * the last word of the previous call at a given bit, so a Reset() has to come before a new stream
 * made with them. All four return the number of bits they covered, not an end position. The last
 * tests feed the decoder short and random input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "fingerprint/coding/coded_stream.h"
#include "fingerprint/coding/default_fingerprint_code_table.h"
#include "fingerprint/coding/fingerprint_decoder.h"
#include "fingerprint/coding/fingerprint_encoder.h"
#include "tests/support/fingerprint/expected_codes.h"

namespace sonvik {
namespace {

// A view without a copy, valid while the vector is neither resized nor destroyed. On a
// little-endian machine stream bit p is bit p mod 8 of byte p div 8.
std::span<const uint8_t> Bytes(const std::vector<uint32_t>& words) {
  return {reinterpret_cast<const uint8_t*>(words.data()), words.size() * sizeof(uint32_t)};
}

// Writes a stream one bit at a time from the expected codes, as a plain statement of the format:
// the first word raw, then the codes of the four bytes of each XOR, lowest byte first, bit 0 of a
// code first; stream bit p is bit p mod 32 of word p div 32.
struct ReferenceStream {
  std::vector<uint32_t> words;
  int64_t bits = 0;

  void PutBits(uint32_t value, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i, ++bits) {
      // A zero word is added when the position reaches a new word, for instance at bit 32. Since
      // bits are only ever set, whatever lies above the last code stays 0.
      if (static_cast<size_t>(bits / 32) >= words.size()) words.push_back(0);
      if ((value >> i) & 1) words[bits / 32] |= 1u << (bits % 32);
    }
  }

  static ReferenceStream Of(const std::vector<uint32_t>& input) {
    ReferenceStream stream;
    for (size_t n = 0; n < input.size(); ++n) {
      if (n == 0) {
        stream.PutBits(input[0], 32);
        continue;
      }
      // For the input {5, 4} the change is 1: byte 1 takes 4 bits and three zero bytes take 1 bit
      // each, which makes 32 + 4 + 3 = 39 bits.
      const uint32_t change = input[n] ^ input[n - 1];
      for (int k = 0; k < 4; ++k) {
        const uint32_t byte = (change >> (8 * k)) & 0xFF;
        stream.PutBits(test::kExpectedCodes[byte].code, test::kExpectedCodes[byte].length);
      }
    }
    return stream;
  }
};

// Words whose XORs run through every byte value in every byte place.
std::vector<uint32_t> EveryCodeStream() {
  std::vector<uint32_t> words = {0x12345678};
  for (uint32_t v = 0; v < 256; ++v) {
    // Each of the four bytes is a one-to-one function of v modulo 256, so 256 steps cover all
    // values in every place. For v = 0 the change is 0xFFAA5500.
    const uint32_t change = v | ((v + 85) & 0xFF) << 8 | ((v + 170) & 0xFF) << 16 | (255 - v) << 24;
    words.push_back(words.back() ^ change);
  }
  return words;
}

// Flips up to three random bits per step, so most bytes of the XORs are 0 and get the shortest
// code. Two flips may hit the same bit and cancel out. The result holds at least one word, even
// for a count of 0.
std::vector<uint32_t> SlowlyChangingStream(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> words = {static_cast<uint32_t>(random())};
  while (words.size() < count) {
    uint32_t word = words.back();
    for (int flips = static_cast<int>(random() % 4); flips > 0; --flips)
      word ^= 1u << (random() % 32);
    words.push_back(word);
  }
  return words;
}

class CoderTest : public ::testing::Test {
 protected:
  // Output with room for any stream of `count` words, filled with a pattern the encoder must clear.
  static std::vector<uint32_t> Room(size_t count, int64_t startBit = 0) {
    // The division drops the remainder, and the extra word makes room for it.
    return std::vector<uint32_t>((startBit + MaxCodedBits(static_cast<int64_t>(count))) / 32 + 1,
                                 0xA5A5A5A5);
  }

  // GoogleTest creates a new fixture for each test, so both coders start fresh there, but within a
  // test they keep their state from call to call.
  CFingerprintEncoder encoder_{GetFingerprintCodeTable()};
  CFingerprintDecoder decoder_{GetFingerprintCodeTable()};
};

TEST_F(CoderTest, TwoWordsCodeAsTheRawWordThenTheXor) {
  const std::vector<uint32_t> words = {5, 4};
  std::vector<uint32_t> out = Room(2);
  EXPECT_EQ(encoder_.Encode(words.data(), 2, out.data()), 39);
  EXPECT_EQ(out[0], 5u);
  EXPECT_EQ(out[1], 0x78u);  // byte 1's code 0001, then three single 1 bits for byte 0

  std::vector<uint32_t> decoded(2);
  EXPECT_EQ(decoder_.Decode(decoded.data(), 2, Bytes(out)), 39);
  EXPECT_EQ(decoded, words);
}

TEST_F(CoderTest, EqualWordsTakeFourBitsEach) {
  for (const int count : {1, 2, 9, 100}) {
    const std::vector<uint32_t> words(count, 0xDEADBEEF);
    std::vector<uint32_t> out = Room(count);
    // The first word is raw; each repeat has an XOR of 0, four bytes of one bit each. For 9 words
    // that is 32 + 32 = 64 bits.
    EXPECT_EQ(encoder_.Encode(words.data(), count, out.data()), 32 + 4 * (count - 1));
    EXPECT_EQ(out[0], 0xDEADBEEFu);
  }
  std::vector<uint32_t> out = Room(1);
  // With a count of 0 the null input is never read.
  EXPECT_EQ(encoder_.Encode(nullptr, 0, out.data()), 0);
  EXPECT_EQ(out[0], 0xA5A5A5A5u);  // nothing written
}

TEST_F(CoderTest, StreamsMatchABitByBitWriterAndDecodeBack) {
  for (const std::vector<uint32_t>& words :
       {EveryCodeStream(), SlowlyChangingStream(1000, 7), SlowlyChangingStream(3, 8)}) {
    const ReferenceStream reference = ReferenceStream::Of(words);
    const auto count = static_cast<int32_t>(words.size());
    std::vector<uint32_t> out = Room(words.size());
    ASSERT_EQ(encoder_.Encode(words.data(), count, out.data()), reference.bits);
    // Bits above the last code of the last word are 0.
    out.resize(reference.words.size());
    // The output began as a nonzero pattern, so equality also proves that the encoder cleared the
    // unused bits of the last word.
    EXPECT_EQ(out, reference.words);

    std::vector<uint32_t> decoded(words.size());
    EXPECT_EQ(decoder_.Decode(decoded.data(), count, Bytes(out)), reference.bits);
    EXPECT_EQ(decoded, words);
  }
}

TEST_F(CoderTest, EncodeAtKeepsTheBitsBelowItsStartAndClearsTheRest) {
  const std::vector<uint32_t> words = {5, 4};
  std::vector<uint32_t> out(4, 0xFFFFFFFF);
  // The position is in bits from the start of the buffer, 45 = 32 + 13, while the result counts
  // just the 39 bits written.
  EXPECT_EQ(encoder_.EncodeAt(words.data(), 2, out.data(), 45), 39);
  // Bits 0..12 of word 1 stay; word 5 starts at bit 13; 0x78 follows at bit 13 + 32 = 45 of word 2.
  EXPECT_EQ(out[0], 0xFFFFFFFFu);
  EXPECT_EQ(out[1], (5u << 13) | 0x1FFFu);
  EXPECT_EQ(out[2], (5u >> 19) | (0x78u << 13));
  EXPECT_EQ(out[3], 0xFFFFFFFFu);  // beyond the word holding the end: untouched
}

TEST_F(CoderTest, PiecesContinueOneStream) {
  const std::vector<uint32_t> words = EveryCodeStream();
  const auto count = static_cast<int32_t>(words.size());
  std::vector<uint32_t> whole = Room(words.size());
  const int64_t bits = encoder_.Encode(words.data(), count, whole.data());

  // The splits include a first piece that is only the raw word and a second piece of a single
  // word.
  for (const int32_t split : {1, 2, 100, count - 1}) {
    std::vector<uint32_t> pieces = Room(words.size());
    // Without this the first word would be coded as an XOR with the last word of the stream
    // before.
    encoder_.Reset();
    const int64_t first = encoder_.EncodeAt(words.data(), split, pieces.data(), 0);
    // No Reset() in between: the first word of this piece is coded against the last word of the
    // one before, and it starts in the middle of an output word if `first` is not a multiple of
    // 32.
    const int64_t second =
        encoder_.EncodeAt(words.data() + split, count - split, pieces.data(), first);
    EXPECT_EQ(first + second, bits);
    // Both buffers had the same fill pattern, so this also compares the words beyond the end of
    // the stream.
    EXPECT_EQ(pieces, whole) << "split " << split;

    std::vector<uint32_t> decoded(words.size());
    decoder_.Reset();
    const int64_t read = decoder_.DecodeAt(decoded.data(), split, Bytes(pieces), 0);
    EXPECT_EQ(read, first);
    EXPECT_EQ(decoder_.DecodeAt(decoded.data() + split, count - split, Bytes(pieces), read),
              second);
    EXPECT_EQ(decoded, words);
  }
}

TEST_F(CoderTest, DecoderReadsFromAnyByteAlignment) {
  const std::vector<uint32_t> words = SlowlyChangingStream(50, 3);
  for (const int64_t startByte : {1, 2, 3, 5}) {
    std::vector<uint32_t> out = Room(words.size(), 8 * startByte);
    encoder_.Reset();
    const int64_t written = encoder_.EncodeAt(words.data(), 50, out.data(), 8 * startByte);
    // Dropping the leading bytes puts the stream at bit 0 of a span whose address need not be a
    // multiple of 4.
    const std::span<const uint8_t> shifted = Bytes(out).subspan(startByte);
    std::vector<uint32_t> decoded(words.size());
    EXPECT_EQ(decoder_.Decode(decoded.data(), 50, shifted), written);
    EXPECT_EQ(decoded, words);
  }
}

TEST_F(CoderTest, DecoderStaysInsideItsInput) {
  const std::vector<uint32_t> words = EveryCodeStream();
  const auto count = static_cast<int32_t>(words.size());
  std::vector<uint32_t> out = Room(words.size());
  const int64_t bits = encoder_.Encode(words.data(), count, out.data());
  // Rounds up to whole bytes, so the last byte holds at least one bit of the stream and cutting it
  // off must break the last code.
  const auto exactBytes = static_cast<size_t>((bits + 7) / 8);

  // Copies of exactly the bytes given, so that the sanitizer sees any read past them.
  const auto decodeFrom = [&](size_t bytes, int32_t wanted) {
    std::vector<uint8_t> input(Bytes(out).begin(), Bytes(out).begin() + bytes);
    std::vector<uint32_t> decoded(wanted);
    return decoder_.Decode(decoded.data(), wanted, input);
  };
  EXPECT_EQ(decodeFrom(exactBytes, count), bits);
  EXPECT_EQ(decodeFrom(exactBytes - 1, count), CFingerprintDecoder::kCodedStreamOverrun);
  // Three bytes are 24 bits, less than the 32 of the raw first word.
  EXPECT_EQ(decodeFrom(3, 1), CFingerprintDecoder::kCodedStreamOverrun);
  EXPECT_EQ(decodeFrom(0, 1), CFingerprintDecoder::kCodedStreamOverrun);
  // A thousand more words need at least 4000 bits, far beyond the few padding bits in the last
  // byte.
  EXPECT_EQ(decodeFrom(exactBytes, count + 1000), CFingerprintDecoder::kCodedStreamOverrun);

  std::vector<uint32_t> one(1);
  // The start lies one bit past the end of the input, which has to be refused before anything is
  // read.
  EXPECT_EQ(decoder_.DecodeAt(one.data(), 1, Bytes(out), Bytes(out).size() * 8 + 1),
            CFingerprintDecoder::kCodedStreamOverrun);
}

TEST_F(CoderTest, DamagedInputOfAnyLengthDecodesWithinItsBounds) {
  std::mt19937 random(11);
  for (size_t bytes = 0; bytes < 64; ++bytes) {
    std::vector<uint8_t> input(bytes);
    for (auto& byte : input) byte = static_cast<uint8_t>(random());
    // Each word after the first takes at least four bits, so 8 bytes hold at most 1 + 32 / 4 = 9
    // words, and asking for 10 must fail.
    const int64_t maxWords = MaxCodedWords(static_cast<int64_t>(bytes) * 8);
    std::vector<uint32_t> decoded(maxWords + 1);
    // Asking for one word more than the bits can hold never fits.
    EXPECT_EQ(decoder_.Decode(decoded.data(), static_cast<int32_t>(maxWords + 1), input),
              CFingerprintDecoder::kCodedStreamOverrun);
    if (maxWords > 0) {
      // The first word is raw, so any four bytes are valid for it and exactly 32 bits are read
      // whatever they contain.
      const int64_t read = decoder_.Decode(decoded.data(), 1, input);
      EXPECT_EQ(read, 32);
    }
  }
}

}  // namespace
}  // namespace sonvik
