#include <gtest/gtest.h>

#include <array>
#include <map>
#include <thread>
#include <vector>

#include "fingerprint/coding/default_fingerprint_code_table.h"

namespace sonvik {
namespace {

constexpr int kCodeWordBase = CFingerprintCodeTable::kCodeWordBase;
constexpr int kLengthWordBase = CFingerprintCodeTable::kLengthWordBase;

TEST(CodeTableTest, BuiltInTableHasItsIdAndCodeLengths) {
  const uint32_t* words = GetFingerprintCodeTable()->GetTable();
  EXPECT_EQ(words[0], 0x651851FAu);

  std::map<uint32_t, int> valuesPerLength;
  for (int b = 0; b < 256; ++b) ++valuesPerLength[words[kLengthWordBase + b]];
  const std::map<uint32_t, int> expected = {{1, 1},   {4, 3},   {5, 5},   {7, 7},   {8, 13},
                                            {9, 8},   {10, 6},  {11, 30}, {12, 25}, {13, 28},
                                            {14, 49}, {15, 59}, {16, 22}};
  EXPECT_EQ(valuesPerLength, expected);
}

TEST(CodeTableTest, BuiltInTableHoldsTheCodesOfItsRows) {
  struct Case {
    int byte;
    uint32_t code;
    uint32_t length;
  };
  // First, last and a few inner entries of each row band.
  const Case cases[] = {
      {0x00, 0x1, 1},     {0x01, 0x8, 4},     {0x04, 0x0, 4},     {0x0F, 0x30C, 12},
      {0x17, 0xC, 13},    {0x2E, 0x35CA, 14}, {0x3F, 0xBBCA, 16}, {0x57, 0xCDCA, 16},
      {0x80, 0x4, 4},     {0x9F, 0xB4CA, 16}, {0xAD, 0xDCA, 16},  {0xC0, 0x22, 7},
      {0xD9, 0x2C0C, 14}, {0xE0, 0xF2, 10},   {0xF0, 0x4BC, 12},  {0xFF, 0xCFC, 15}};
  const uint32_t* words = GetFingerprintCodeTable()->GetTable();
  for (const Case& c : cases) {
    EXPECT_EQ(words[kCodeWordBase + c.byte], c.code) << "byte " << c.byte;
    EXPECT_EQ(words[kLengthWordBase + c.byte], c.length) << "byte " << c.byte;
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
    ASSERT_EQ(i & ((1u << length) - 1), words[kCodeWordBase + b]) << "entry " << i;
    ++entriesPerByte[b];
  }
  // A complete prefix code: the code of length L starts exactly 2^(16-L) patterns.
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(entriesPerByte[b], 1 << (16 - words[kLengthWordBase + b])) << "byte " << b;
  }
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
    threads.emplace_back([&table, &seen, t] { seen[t] = table.GetDecodeTable(); });
  }
  for (auto& thread : threads) thread.join();
  for (const uint8_t* decode : seen) EXPECT_EQ(decode, seen[0]);
  EXPECT_EQ(table.GetDecodeTable(), seen[0]);
  EXPECT_EQ(GetFingerprintCodeTable(), GetFingerprintCodeTable());
}

}  // namespace
}  // namespace sonvik
