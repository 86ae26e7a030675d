#include "fingerprint/coding/default_fingerprint_code_table.h"

#include <array>

namespace sonvik {
namespace {

// Code of each byte value, in order of the value, bit 0 first in the stream.
constexpr std::array<uint16_t, 256> kCodes = {
    0x0001, 0x0008, 0x001A, 0x000A, 0x0000, 0x00CC, 0x0002, 0x004A, 0x0006, 0x002C, 0x002A, 0x03F2,
    0x0062, 0x06F2, 0x03FC, 0x030C, 0x000E, 0x00EC, 0x016A, 0x074A, 0x00AA, 0x0DBC, 0x02FC, 0x000C,
    0x0032, 0x034A, 0x0512, 0x1E72, 0x0172, 0x1C0C, 0x040C, 0x190C, 0x0016, 0x005C, 0x006A, 0x054A,
    0x01EA, 0x05FC, 0x0712, 0x060C, 0x012A, 0x08FC, 0x00BC, 0x18BC, 0x0412, 0x0F0C, 0x35CA, 0x31BC,
    0x0042, 0x024A, 0x0292, 0x1612, 0x01FC, 0x08BC, 0x03BC, 0x1E12, 0x0092, 0x050C, 0x2DCA, 0x6DFC,
    0x020C, 0x3CFC, 0x100C, 0xBBCA, 0x001E, 0x006C, 0x008C, 0x06CA, 0x004C, 0x06FC, 0x0112, 0x1E0C,
    0x00EA, 0x0EFC, 0x06BC, 0x10FC, 0x0372, 0x13BC, 0x23CA, 0x1BBC, 0x01AA, 0x04FC, 0x05BC, 0x2CFC,
    0x02BC, 0x1792, 0x150C, 0xCDCA, 0x0692, 0x29BC, 0x2B0C, 0x6D0C, 0x2BCA, 0x700C, 0x5BBC, 0xC4CA,
    0x0052, 0x064A, 0x0472, 0x1DCA, 0x07F2, 0x1ABC, 0x01BC, 0x49F2, 0x0312, 0x1CBC, 0x1D0C, 0x2D0C,
    0x1DFC, 0x3D0C, 0x2612, 0x54CA, 0x0192, 0x0A0C, 0x1BCA, 0x794A, 0x33CA, 0x7BCA, 0x73BC, 0x44CA,
    0x010C, 0x2DFC, 0x7CBC, 0xD4CA, 0x160C, 0xC14A, 0x300C, 0xC94A, 0x0004, 0x007C, 0x001C, 0x07CA,
    0x003C, 0x0672, 0x02F2, 0x0EBC, 0x009C, 0x0772, 0x0FBC, 0x0E12, 0x02CA, 0x2E12, 0x180C, 0x0E72,
    0x00DC, 0x01F2, 0x0012, 0x3792, 0x0812, 0x214A, 0x28BC, 0x760C, 0x01CA, 0x2792, 0x11BC, 0x33BC,
    0x170C, 0x4C0C, 0x7CFC, 0xB4CA, 0x00AC, 0x0CCA, 0x0F72, 0x070C, 0x0F92, 0x0E0C, 0x1A0C, 0x0612,
    0x07BC, 0x014A, 0x5E12, 0x4DCA, 0x3ABC, 0x0DCA, 0xFBCA, 0x5792, 0x05F2, 0x1CFC, 0x38BC, 0x3CBC,
    0x19BC, 0x55CA, 0x3E12, 0x2BBC, 0x1EBC, 0x43CA, 0x53CA, 0x14CA, 0x6612, 0x09BC, 0x04CA, 0x614A,
    0x0022, 0x00CA, 0x0272, 0x0ABC, 0x0392, 0x30FC, 0x114A, 0x2E72, 0x0072, 0x0DFC, 0x2F0C, 0x0C0C,
    0x00FC, 0x7D0C, 0x4E72, 0x85CA, 0x0212, 0x0BBC, 0x1B0C, 0x3BCA, 0x29F2, 0x25CA, 0x0792, 0x3BBC,
    0x19F2, 0x2C0C, 0x4BCA, 0x394A, 0x390C, 0x24CA, 0x15CA, 0x094A, 0x00F2, 0x1F0C, 0x080C, 0x09F2,
    0x090C, 0x360C, 0x6E72, 0x05CA, 0x0CBC, 0x0BCA, 0x03CA, 0x294A, 0x0B0C, 0x694A, 0x64CA, 0x594A,
    0x04BC, 0x3B0C, 0x350C, 0x74CA, 0x4CFC, 0xD792, 0x34CA, 0x494A, 0x0D0C, 0x8DCA, 0x45CA, 0x194A,
    0x13CA, 0x414A, 0x71BC, 0x0CFC,
};

// Length in bits of each code above.
constexpr std::array<uint8_t, 256> kLengths = {
    1,  4,  5,  7,  4,  8,  7,  10, 5,  8,  9,  11, 7,  11, 10, 12, 5,  8,  9,  11, 9,  12, 11, 13,
    7,  11, 11, 13, 10, 13, 12, 14, 5,  8,  9,  11, 9,  12, 11, 13, 9,  12, 12, 14, 11, 14, 14, 15,
    7,  11, 11, 13, 11, 14, 13, 15, 10, 13, 14, 15, 12, 15, 14, 16, 5,  8,  8,  11, 8,  12, 11, 13,
    9,  12, 12, 14, 11, 14, 14, 15, 9,  12, 12, 14, 12, 15, 14, 16, 11, 14, 14, 15, 14, 15, 15, 16,
    7,  11, 11, 13, 11, 14, 13, 15, 11, 14, 14, 15, 13, 15, 15, 16, 10, 13, 14, 15, 14, 16, 15, 16,
    12, 15, 15, 16, 14, 16, 15, 16, 4,  8,  8,  11, 8,  12, 11, 13, 8,  12, 12, 14, 11, 14, 13, 15,
    8,  12, 12, 14, 12, 15, 14, 15, 11, 14, 14, 15, 13, 15, 15, 16, 8,  12, 12, 13, 12, 13, 13, 14,
    12, 15, 15, 16, 14, 16, 16, 16, 11, 14, 14, 15, 13, 15, 14, 14, 13, 15, 15, 15, 15, 14, 15, 15,
    7,  11, 11, 13, 11, 14, 13, 15, 11, 14, 14, 15, 13, 15, 15, 16, 11, 14, 14, 16, 14, 14, 14, 14,
    13, 14, 15, 15, 14, 15, 15, 15, 10, 13, 13, 15, 13, 15, 15, 16, 13, 15, 15, 15, 14, 15, 15, 15,
    12, 14, 14, 15, 15, 16, 16, 16, 14, 16, 15, 15, 15, 16, 15, 15,
};

constexpr std::array<uint32_t, CFingerprintCodeTable::kCodeTableWords> MakeTableWords() {
  std::array<uint32_t, CFingerprintCodeTable::kCodeTableWords> words{};
  words[0] = kDefaultCodeTableId;
  for (int b = 0; b < 256; ++b) {
    words[CFingerprintCodeTable::kCodeWordBase + b] = kCodes[b];
    words[CFingerprintCodeTable::kLengthWordBase + b] = kLengths[b];
  }
  return words;
}

// The code decodes every 16-bit pattern only if it is complete: the sum of 2^-L over all codes,
// counted here in units of 2^-16, must be exactly 1.
constexpr bool IsCompletePrefixCode() {
  uint32_t units = 0;
  for (uint8_t length : kLengths) {
    if (length < 1 || length > CFingerprintCodeTable::kMaxCodeBits) return false;
    units += CFingerprintCodeTable::kDecodeTableSize >> length;
  }
  return units == CFingerprintCodeTable::kDecodeTableSize;
}
static_assert(IsCompletePrefixCode());

constexpr std::array<uint32_t, CFingerprintCodeTable::kCodeTableWords> kTableWords =
    MakeTableWords();

// Made when the library is loaded, so that no coder ever waits for it; later callers find it
// already constructed.
[[maybe_unused]] CFingerprintCodeTable* const kLoadedTable = GetFingerprintCodeTable();

}  // namespace

CDefaultFingerprintCodeTable::CDefaultFingerprintCodeTable()
    : CFingerprintCodeTable(kTableWords.data()) {}

CFingerprintCodeTable* GetFingerprintCodeTable() {
  // A function-local object, so that a static object of another file that codes during its own
  // construction still finds the table made.
  static CDefaultFingerprintCodeTable table;
  return &table;
}

}  // namespace sonvik
