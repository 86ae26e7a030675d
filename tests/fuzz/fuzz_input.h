#pragma once

// The byte layout of the harnesses' structured inputs, read by the harnesses and written by the
// seed generator, so that a seed means to a harness what the generator meant by it. Fields follow
// each other with no framing; numbers are little-endian. Past the end of the input every number
// reads as 0 and every byte string as empty, so any byte string is an input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace sonvik::fuzz {

/// Reads the fields of one input from the front. Borrows the bytes for its life.
class FuzzInput {
 public:
  explicit FuzzInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool AtEnd() const { return position_ >= bytes_.size(); }

  uint8_t U8() { return static_cast<uint8_t>(Number(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Number(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Number(4)); }

  /// Up to `count` bytes: fewer when the input ends first.
  std::span<const uint8_t> Bytes(size_t count) {
    const size_t available = count < bytes_.size() - position_ ? count : bytes_.size() - position_;
    const std::span<const uint8_t> taken = bytes_.subspan(position_, available);
    position_ += available;
    return taken;
  }
  /// A byte count (U8 or U16 as `wide` says), then that many bytes.
  std::span<const uint8_t> Counted(bool wide) { return Bytes(wide ? U16() : U8()); }
  /// All that is left.
  std::span<const uint8_t> Rest() { return Bytes(bytes_.size() - position_); }

 private:
  uint64_t Number(size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width && !AtEnd(); ++i) {
      value |= static_cast<uint64_t>(bytes_[position_++]) << (8 * i);
    }
    return value;
  }

  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

/// Writes fields in the layout FuzzInput reads.
class FuzzScript {
 public:
  FuzzScript& U8(uint8_t value) { return Number(value, 1); }
  FuzzScript& U16(uint16_t value) { return Number(value, 2); }
  FuzzScript& U32(uint32_t value) { return Number(value, 4); }
  FuzzScript& Bytes(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  FuzzScript& Counted(bool wide, std::span<const uint8_t> bytes) {
    if (wide) {
      U16(static_cast<uint16_t>(bytes.size()));
    } else {
      U8(static_cast<uint8_t>(bytes.size()));
    }
    return Bytes(bytes);
  }
  FuzzScript& Counted(bool wide, const std::string& text) {
    return Counted(wide, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  }

  const std::vector<uint8_t>& Get() const { return bytes_; }

 private:
  FuzzScript& Number(uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }

  std::vector<uint8_t> bytes_;
};

}  // namespace sonvik::fuzz

/// A property a harness checks beyond what the sanitizers see. A failure prints the condition and
/// aborts, which libFuzzer keeps as a finding together with the input that caused it.
#define SONVIK_FUZZ_CHECK(condition)                                                          \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (0)
