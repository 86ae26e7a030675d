/*
 * Parses a file in two stages: ByteCursor takes the header field by field, then a BitCursor with
 * two CodedWordReaders decodes blocks until one no longer fits. A header mismatch ends the parse
 * through Fail, with the name of the failed part; the end of the blocks is no error, and what
 * remains is measured as the tail.
 */
#include "tests/support/storage/fp_file_reader.h"

#include <cstring>
#include <span>

#include "tests/support/scratch_directory.h"
#include "tests/support/storage/coded_words.h"

namespace sonvik::test {
namespace {

// Holds a reference, so the string must outlive the cursor. A take that does not fit moves
// nothing, but Expect has moved on even when the value differs.
class ByteCursor {
 public:
  explicit ByteCursor(const std::string& bytes) : bytes_(bytes) {}
  template <typename T>
  bool Take(T& value) {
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
    uint32_t value = 0;
    return Take(value) && value == expected;
  }
  size_t Position() const { return position_; }

 private:
  const std::string& bytes_;
  size_t position_ = 0;
};

// Works on a copy that keeps the fields parsed so far, so a test can still look at them.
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
  // The comparison covers four bytes, so the zero that ends the literal must be in the file too.
  if (!in.Expect(4) || !in.Take(magic) || std::memcmp(magic, "FPF", 4) != 0) {
    return Fail(file, "magic");
  }
  if (!in.Expect(2) || !in.Take(file.version) || file.version != 0x0500) {
    return Fail(file, "version");
  }
  uint16_t nameLength = 0;
  // The name's length is stored twice, as a u16 and then as a u32 before the text, and both must
  // agree.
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
  // For example, 754321 gives 12 minutes, 34 seconds and 321 milliseconds.
  file.minutes = static_cast<int>(withinHour / 60000);
  file.seconds = static_cast<int>(withinHour / 1000 % 60);
  file.milliseconds = static_cast<int>(withinHour % 1000);
  uint32_t trailer = 0;
  if (!in.Take(file.span) || !in.Expect(4) || !in.Take(trailer) || trailer != 0x00010001) {
    return Fail(file, "trailer");
  }
  file.headerBytes = in.Position();

  BitCursor bits(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())
                     .subspan(file.headerBytes));
  if (bits.Remaining() % 32 != 0) return Fail(file, "stream is not whole words");
  // Words 0-255 and the extra value of every block form one coded run, words 256-511 another.
  CodedWordReader a;
  // Both readers live across blocks, so only the first block holds raw words: word 0 of a later
  // block is a change against the extra value before it, and word 256 against the previous word
  // 511.
  CodedWordReader b;
  for (;;) {
    // Each block is tried on copies, because a failed read leaves cursor and readers inside the
    // block. Cursor and both readers must be taken over together, or the next block would be
    // decoded against the wrong words.
    BitCursor attempt = bits;
    CodedWordReader attemptA = a;
    CodedWordReader attemptB = b;
    FpBlock block;
    bool whole = true;
    for (int i = 0; i < 256 && whole; ++i) whole = attemptA.Next(attempt, block.words[i]);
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
  // An empty tail counts as zero, and a set bit in the tail is only reported: the file stays ok.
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
