#pragma once

// A reader of `.fp` files for the tests, written from the file format alone: the header bytes
// field by field, then the block stream bit by bit, decoding each code against the expected codes.

#include <cstdint>
#include <string>
#include <vector>

namespace sonvik::test {

struct FpBlock {
  uint32_t words[512] = {};
  uint32_t extraValue = 0;
};

struct FpFile {
  bool ok = false;
  std::string error;  ///< what did not match the format, when not ok

  uint16_t version = 0;
  uint32_t codeTableId = 0;
  uint32_t blockLength = 0;
  std::string name;
  int year = 0;
  int month = 0;
  int day = 0;
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int milliseconds = 0;
  double span = 0.0;
  size_t headerBytes = 0;

  std::vector<FpBlock> blocks;
  int64_t streamBits = 0;  ///< bits of all blocks
  int64_t tailBits = 0;    ///< bits after the last block: padding and the extra word
  bool tailIsZero = false;
};

/// Parses the bytes of a `.fp` file.
FpFile ParseFpFile(const std::string& bytes);

/// Reads and parses the file at `path`.
FpFile ReadFpFile(const std::string& path);

}  // namespace sonvik::test
