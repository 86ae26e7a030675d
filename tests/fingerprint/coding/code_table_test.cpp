/*
 * Checks the built-in code table against expected rows and then checks the decode table derived
 * from it. The word table holds an id in word 0, with one block of 256 codes and one of 256 code
 * lengths, both indexed by byte value. The decode table is indexed by the next bits of a stream,
 * first bit lowest, and gives the byte whose code they start with.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <thread>
#include <vector>

#include "fingerprint/coding/default_fingerprint_code_table.h"
#include "tests/support/fingerprint/expected_codes.h"

namespace sonvik {
namespace {

constexpr int kCodeWordBase = CFingerprintCodeTable::kCodeWordBase;
constexpr int kLengthWordBase = CFingerprintCodeTable::kLengthWordBase;

TEST(CodeTableTest, BuiltInTableHasItsIdAndCodeLengths) {
  const uint32_t* words = GetFingerprintCodeTable()->GetTable();
  EXPECT_EQ(words[0], 0x651851FAu);

  std::map<uint32_t, int> valuesPerLength;
  for (int b = 0; b < 256; ++b) ++valuesPerLength[words[kLengthWordBase + b]];
  // The counts add up to 256, and the sum of count * 2^(16 - length) is exactly 65536, so 16-bit
  // patterns are used up without gap or overlap.
  const std::map<uint32_t, int> expected = {{1, 1},   {4, 3},   {5, 5},   {7, 7},   {8, 13},
                                            {9, 8},   {10, 6},  {11, 30}, {12, 25}, {13, 28},
                                            {14, 49}, {15, 59}, {16, 22}};
  EXPECT_EQ(valuesPerLength, expected);
}

TEST(CodeTableTest, BuiltInTableHoldsTheCodesOfItsRows) {
  const uint32_t* words = GetFingerprintCodeTable()->GetTable();
  EXPECT_EQ(words[0], test::kExpectedCodeTableId);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(words[kCodeWordBase + b], test::kExpectedCodes[b].code) << "byte " << b;
    EXPECT_EQ(words[kLengthWordBase + b], test::kExpectedCodes[b].length) << "byte " << b;
  }
}

TEST(CodeTableTest, EveryDecodeEntryStartsWithTheCodeOfItsByte) {
  CFingerprintCodeTable* table = GetFingerprintCodeTable();
  const uint32_t* words = table->GetTable();
  const uint8_t* decode = table->GetDecodeTable();
  std::array<int, 256> entriesPerByte{};
  for (uint32_t i = 0; i < CFingerprintCodeTable::kDecodeTableSize; ++i) {
    const uint8_t b = decode[i];
    const uint32_t length = words[kLengthWordBase + b];
    // The mask keeps the low `length` bits, where the code sits; the bits above belong to whatever
    // follows and may take any value.
    ASSERT_EQ(i & ((1u << length) - 1), words[kCodeWordBase + b]) << "entry " << i;
    ++entriesPerByte[b];
  }
  // A complete prefix code: the code of length L starts exactly 2^(16-L) patterns.
  for (int b = 0; b < 256; ++b) {
    // Byte 0 has the one code of length 1 and so fills 32768 entries; a code of length 16 fills
    // one.
    EXPECT_EQ(entriesPerByte[b], 1 << (16 - words[kLengthWordBase + b])) << "byte " << b;
  }
  // Index 1 begins with the single 1 bit of byte 0; index 8 is 0, 0, 0, 1 from the lowest bit up,
  // the code of byte 1.
  EXPECT_EQ(decode[1], 0);
  EXPECT_EQ(decode[8], 1);
}

TEST(CodeTableTest, DecodeTableIsBuiltOnceForConcurrentFirstCallers) {
  CDefaultFingerprintCodeTable table;  // fresh, so the first calls race to build it
  constexpr int kThreads = 8;
  std::vector<const uint8_t*> seen(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    // Each thread writes its own element, so the vector needs no lock; it is read after the joins.
    threads.emplace_back([&table, &seen, t] { seen[t] = table.GetDecodeTable(); });
  }
  for (auto& thread : threads) thread.join();
  for (const uint8_t* decode : seen) EXPECT_EQ(decode, seen[0]);
  EXPECT_EQ(table.GetDecodeTable(), seen[0]);
  EXPECT_EQ(GetFingerprintCodeTable(), GetFingerprintCodeTable());
}

}  // namespace
}  // namespace sonvik
