/*
 * Turns the bytes of an fp file into a struct that tests can compare field by field. A byte cursor
 * walks the header in file order, where a u32 size stands before each group of fields, and stops
 * at the first mismatch with the name of the failing part. A bit cursor then takes over where the
 * header ends, and two coders decode blocks until the bits left no longer make a whole one.
 * Running out of bits is therefore not an error: the rest is reported as the tail, and a stream
 * without blocks still parses as ok.
 */
#include "tests/storage/files/fp_file_reader.h"

#include <cstring>
#include <map>
#include <utility>

#include "fingerprint/coding/default_fingerprint_code_table.h"
#include "tests/support/scratch_directory.h"

namespace sonvik::test {
namespace {

class ByteCursor {
 public:
  explicit ByteCursor(const std::string& bytes) : bytes_(bytes) {}
  template <typename T>
  bool Take(T& value) {
    // A failed read leaves both the position and the output as they were.
    if (position_ + sizeof value > bytes_.size()) return false;
    std::memcpy(&value, bytes_.data() + position_, sizeof value);
    position_ += sizeof value;
    return true;
  }
  bool TakeText(std::string& text, size_t length) {
    if (position_ + length > bytes_.size()) return false;
    text = bytes_.substr(position_, length);
    position_ += length;
    return true;
  }
  // A u32 that must equal `expected`.
  bool Expect(uint32_t expected) {
    // Moves past the four bytes even when the value differs, so callers give up after a mismatch
    // instead of trying again.
    uint32_t value = 0;
    return Take(value) && value == expected;
  }
  size_t Position() const { return position_; }

 private:
  const std::string& bytes_;
  size_t position_ = 0;
};

// Bit p of the stream is bit p mod 8 of byte p / 8: little-endian words filled from bit 0.
class BitCursor {
 public:
  BitCursor(const std::string& bytes, size_t start) : bytes_(&bytes), start_(start) {}
  int64_t Remaining() const {
    return static_cast<int64_t>(bytes_->size() - start_) * 8 - position_;
  }
  int64_t Position() const { return position_; }
  uint32_t Bit(int64_t p) const {
    // Bit 13, for example, is bit 5 of byte 1, counted from the end of the header.
    const auto byte = static_cast<uint8_t>((*bytes_)[start_ + static_cast<size_t>(p / 8)]);
    return (byte >> (p % 8)) & 1u;
  }
  bool Take(int count, uint32_t& value) {
    if (Remaining() < count) return false;
    value = 0;
    // The first bit read becomes bit 0 of the value, so reading 1, 1, 0 gives 3.
    for (int i = 0; i < count; ++i) value |= Bit(position_ + i) << i;
    position_ += count;
    return true;
  }

 private:
  // A pointer, not a reference, so that cursors can be assigned; ParseFpFile relies on this to
  // commit an attempt.
  const std::string* bytes_;
  size_t start_;
  int64_t position_ = 0;
};

// The code table as (length, code) -> byte value.
const std::map<std::pair<int, uint32_t>, uint8_t>& Codes() {
  static const std::map<std::pair<int, uint32_t>, uint8_t> codes = [] {
    std::map<std::pair<int, uint32_t>, uint8_t> map;
    const uint32_t* table = GetFingerprintCodeTable()->GetTable();
    for (int b = 0; b < 256; ++b) {
      // Length is part of the key because code 0 of one bit and code 0 of two bits are different
      // codes.
      map[{static_cast<int>(table[257 + b]), table[1 + b]}] = static_cast<uint8_t>(b);
    }
    return map;
  }();
  return codes;
}

// One coder of the stream: the first word raw, then XORs of four coded bytes.
struct Coder {
  bool first = true;
  uint32_t previous = 0;

  // On failure the coder keeps its state, but the bit cursor may already have moved, so the caller
  // has to work on a copy of it.
  bool Next(BitCursor& bits, uint32_t& word) {
    if (first) {
      if (!bits.Take(32, word)) return false;
      first = false;
    } else {
      uint32_t change = 0;
      for (int k = 0; k < 4; ++k) {
        uint32_t code = 0;
        int length = 0;
        for (;;) {
          uint32_t bit = 0;
          // Gives up after 16 bits without a match, which also bounds the search on damaged input.
          if (length == 16 || !bits.Take(1, bit)) return false;
          code |= bit << length++;
          const auto found = Codes().find({length, code});
          if (found != Codes().end()) {
            // The first decoded byte is the lowest one of the change word.
            change |= static_cast<uint32_t>(found->second) << (8 * k);
            break;
          }
        }
      }
      word = change ^ previous;
    }
    previous = word;
    return true;
  }
};

FpFile Fail(FpFile file, const char* error) {
  file.ok = false;
  file.error = error;
  return file;
}

}  // namespace

FpFile ParseFpFile(const std::string& bytes) {
  FpFile file;
  ByteCursor in(bytes);
  char magic[4];
  // Comparing four bytes includes the terminating zero of the literal.
  if (!in.Expect(4) || !in.Take(magic) || std::memcmp(magic, "FPF", 4) != 0) {
    return Fail(file, "magic");
  }
  if (!in.Expect(2) || !in.Take(file.version) || file.version != 0x0500) {
    return Fail(file, "version");
  }
  uint16_t nameLength = 0;
  // The name's length is stored twice, as a u16 field and as the u32 size before the text, and
  // both must agree.
  if (!in.Take(file.codeTableId) || !in.Take(file.blockLength) || !in.Expect(2) ||
      !in.Take(nameLength) || !in.Expect(nameLength) || !in.TakeText(file.name, nameLength)) {
    return Fail(file, "name");
  }
  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  uint32_t withinHour = 0;
  int32_t hours = 0;
  if (!in.Expect(4) || !in.Take(year) || !in.Take(month) || !in.Take(day) || !in.Take(withinHour) ||
      !in.Take(hours)) {
    return Fail(file, "date");
  }
  file.year = static_cast<int16_t>(year);
  file.month = month;
  file.day = day;
  file.hours = hours;
  // The field counts milliseconds within the hour: 3599909 gives 59 minutes, 59 seconds and 909
  // milliseconds.
  file.minutes = static_cast<int>(withinHour / 60000);
  file.seconds = static_cast<int>(withinHour / 1000 % 60);
  file.milliseconds = static_cast<int>(withinHour % 1000);
  uint32_t trailer = 0;
  if (!in.Take(file.span) || !in.Expect(4) || !in.Take(trailer) || trailer != 0x00010001) {
    return Fail(file, "trailer");
  }
  file.headerBytes = in.Position();

  BitCursor bits(bytes, file.headerBytes);
  if (bits.Remaining() % 32 != 0) return Fail(file, "stream is not whole words");
  // Both coders live across blocks: only the first word of each is raw, and later blocks continue
  // from the previous block's last words.
  Coder a;
  Coder b;
  for (;;) {
    // Decodes on copies, so that a block that breaks off halfway leaves the cursor and coders at
    // the end of the last whole block.
    BitCursor attempt = bits;
    Coder attemptA = a;
    Coder attemptB = b;
    FpBlock block;
    bool whole = true;
    for (int i = 0; i < 256 && whole; ++i) whole = attemptA.Next(attempt, block.words[i]);
    // The extra value is the 257th word of the first coder, and lies in the stream before the
    // second half of the block.
    whole = whole && attemptA.Next(attempt, block.extraValue);
    for (int i = 256; i < 512 && whole; ++i) whole = attemptB.Next(attempt, block.words[i]);
    if (!whole) break;
    file.blocks.push_back(block);
    bits = attempt;
    a = attemptA;
    b = attemptB;
  }
  file.streamBits = bits.Position();
  file.tailBits = bits.Remaining();
  file.tailIsZero = true;
  for (int64_t p = bits.Position(); p < bits.Position() + bits.Remaining(); ++p) {
    if (bits.Bit(p) != 0) file.tailIsZero = false;
  }
  file.ok = true;
  return file;
}

FpFile ReadFpFile(const std::string& path) {
  return ParseFpFile(ScratchDirectory::ReadFile(path));
}

}  // namespace sonvik::test
