// Cutting streams into blocks, the bit-error kernels, and the block-by-block comparison.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fingerprint/records/fingerprint_block_list.h"
#include "fingerprint/records/song_fingerprint_comparison.h"
#include "fingerprint/records/uncompressed_fingerprint.h"
#include "storage/matching/bit_error_counter.h"
#include "storage/matching/song_fingerprint_util.h"
#include "tests/storage/matching/word_streams.h"
#include "tests/support/log_capture.h"

namespace sonvik {
namespace {

const uint8_t* Bytes(const std::vector<uint32_t>& words) {
  return reinterpret_cast<const uint8_t*>(words.data());
}

uint32_t ByteLength(const std::vector<uint32_t>& words) {
  return static_cast<uint32_t>(words.size() * 4);
}

// The stream for block length 3 comes first, the one for 6 second; swapping them would still
// compile.
CUncompressedFingerprint Fingerprint(const std::vector<uint32_t>& three,
                                     const std::vector<uint32_t>& six) {
  return CUncompressedFingerprint(Bytes(three), ByteLength(three), Bytes(six), ByteLength(six));
}

// The plain sum of bit errors of query words stride k + phase against reference word k.
uint32_t PhaseErrors(const uint32_t* query, const uint32_t* reference, int stride, int phase) {
  // A stride of 4 sums 64 word pairs, 8 sums 32 and 2 sums 128, so a raw sum times its stride is
  // on the scale of a full 256-word block.
  uint32_t sum = 0;
  for (int k = 0; k < 256 / stride; ++k) {
    sum += static_cast<uint32_t>(std::popcount(query[stride * k + phase] ^ reference[k]));
  }
  return sum;
}

// A word that differs from `word` in `bits` bits.
uint32_t Flip(uint32_t word, int bits) {
  // The shift is done in 64 bits so that 32 flipped bits would work too; 3 bits give the mask
  // 0b111.
  return word ^ static_cast<uint32_t>((uint64_t{1} << bits) - 1);
}

TEST(BlockCuttingTest, WholeBlocksOfTheSelectedStream) {
  struct Case {
    size_t words;
    uint32_t blocks;
  };
  const Case cases[] = {{0, 0}, {255, 0}, {256, 1}, {511, 1}, {512, 2}, {1000, 3}};
  for (const Case& c : cases) {
    const std::vector<uint32_t> three = test::DistinctWords(c.words, 1);
    // Half as long as the other stream, so that taking the wrong one shows in the count: 1000
    // words give 3 blocks for length 3, but the 500 words here give 1 for length 6.
    const std::vector<uint32_t> six = test::DistinctWords(c.words / 2, 2);
    for (int32_t blockLength : {3, 6}) {
      const std::vector<uint32_t>& stream = blockLength == 3 ? three : six;
      test::LogCapture log;
      CFingerprintBlockList blocks;
      // No case expects 5 blocks, so the count checked below has to come from the conversion.
      blocks.Reset(5);
      ASSERT_EQ(CSongFingerprintUtil::ConvertToFingerprintBlocks(Fingerprint(three, six),
                                                                 blockLength, blocks),
                CSongFingerprintUtil::kSuccess);
      const uint32_t expected = static_cast<uint32_t>(stream.size() / 256);
      ASSERT_EQ(blocks.GetCount(), expected) << c.words << " words, length " << blockLength;
      // The warning must appear exactly when no block results, which for length 6 includes the
      // case of 511 words, whose second stream has only 255.
      EXPECT_EQ(log.Contains("[W] CSongFingerprintUtil::ConvertToFingerprintBlocks( ): not enough "
                             "data to fill one fingerprint block"),
                expected == 0);
      EXPECT_TRUE(log.Contains("[T] CSongFingerprintUtil::ConvertToFingerprintBlocks()"));
      for (uint32_t b = 0; b < expected; ++b) {
        // A block takes 512 words in the list, but only its first 256 come from the stream, so the
        // source advances by 256 where the list advances by 512.
        const uint32_t* block = blocks.GetWords() + 512 * b;
        EXPECT_EQ(std::memcmp(block, stream.data() + 256 * b, 1024), 0);
        for (int i = 256; i < 512; ++i) ASSERT_EQ(block[i], 0u);
      }
    }
  }
}

TEST(BlockCuttingTest, IllegalBlockLength) {
  const std::vector<uint32_t> words = test::DistinctWords(600, 1);
  const CUncompressedFingerprint fingerprint = Fingerprint(words, words);
  CFingerprintBlockList blocks;
  blocks.Reset(2);
  test::LogCapture log;
  EXPECT_EQ(CSongFingerprintUtil::ConvertToFingerprintBlocks(fingerprint, 4, blocks),
            CSongFingerprintUtil::kIllegalBlockLength);
  // A refused length also empties the list, so a caller can't go on with blocks from an earlier
  // conversion.
  EXPECT_EQ(blocks.GetCount(), 0u);
  EXPECT_EQ(blocks.GetWords(), nullptr);
  EXPECT_TRUE(
      log.Contains("[E] CSongFingerprintUtil::ConvertToFingerprintBlocks(): illegal fingerprint "
                   "block length 4"));

  // The comparison logs the cutter's line and its own, and leaves the result alone.
  CSongFingerprintComparison result;
  result.Reset(3);
  // A marker value: it and the count of 3 survive only if the failing comparison never touches the
  // result.
  result.GetOffsets()[0] = 77;
  EXPECT_EQ(CSongFingerprintUtil::CompareSongFingerprints(fingerprint, fingerprint, 4, result),
            CSongFingerprintUtil::kIllegalBlockLength);
  EXPECT_EQ(result.GetBlockCount(), 3);
  EXPECT_EQ(result.GetOffsets()[0], 77);
  // The colon before the 4 sets this line apart from the one checked above, which the same capture
  // still holds.
  EXPECT_TRUE(
      log.Contains("[E] CSongFingerprintUtil::ConvertToFingerprintBlocks(): illegal fingerprint "
                   "block length: 4"));
}

TEST(BitErrorCounterTest, FourPhasesWithEarlyExitAndTieOrder) {
  const CBitErrorCounter counter;
  // A phase of four covers 64 words or 2048 bits, a phase of eight 32 words or 1024 bits, so both
  // thresholds lie near 45 percent of the bits compared.
  EXPECT_EQ(counter.fourPhaseThreshold, 925);
  EXPECT_EQ(counter.eightPhaseThreshold, 462);
  const std::vector<uint32_t> reference = test::DistinctWords(64, 3);

  // Every phase unrelated to the reference: no phase comes near the threshold, and the odd
  // phases are never looked at, even one that matches exactly.
  std::vector<uint32_t> query = test::DistinctWords(256, 4);
  for (int k = 0; k < 64; ++k) query[4 * k + 1] = reference[k];
  // 9 is no valid phase, so the check on it passes only if Compare stores one.
  uint32_t phase = 9;
  const uint32_t s0 = PhaseErrors(query.data(), reference.data(), 4, 0);
  const uint32_t s2 = PhaseErrors(query.data(), reference.data(), 4, 2);
  // Guards the setup: with either even phase at or below the threshold, the exact match in phase 1
  // might be found and the case would show nothing.
  ASSERT_GT(std::min(s0, s2), 925u);
  // The result is scaled by 4, from the 64 words compared to the 256 of a block.
  EXPECT_EQ(counter.Compare(query.data(), reference.data(), &phase), std::min(s0, s2) * 4);
  EXPECT_EQ(phase, s2 < s0 ? 2u : 0u);

  // Phase 2 close to the reference: then the odd phases are tried, and phase 1 wins by being
  // strictly better.
  for (int k = 0; k < 64; ++k) query[4 * k + 2] = Flip(reference[k], 3);
  EXPECT_EQ(counter.Compare(query.data(), reference.data(), &phase), 0u);
  EXPECT_EQ(phase, 1u);

  // Ties prefer 0, 2, 1, 3.
  for (int k = 0; k < 64; ++k) {
    // Phase 3 gets 64 errors and the other three 128 each, so the last phase tried has to win.
    for (int a = 0; a < 4; ++a) query[4 * k + a] = Flip(reference[k], a == 3 ? 1 : 2);
  }
  EXPECT_EQ(counter.Compare(query.data(), reference.data(), &phase), 64u * 4);
  EXPECT_EQ(phase, 3u);
  // All four phases now have 128 errors, and the first one tried is kept.
  for (int k = 0; k < 64; ++k) query[4 * k + 3] = Flip(reference[k], 2);
  EXPECT_EQ(counter.Compare(query.data(), reference.data(), &phase), 128u * 4);
  EXPECT_EQ(phase, 0u);
  // Phase 0 rises to 320 errors, leaving 1, 2 and 3 tied at 128; 2 wins because the even phases
  // come first.
  for (int k = 0; k < 64; ++k) query[4 * k] = Flip(reference[k], 5);
  EXPECT_EQ(counter.Compare(query.data(), reference.data(), &phase), 128u * 4);
  EXPECT_EQ(phase, 2u);
}

TEST(BitErrorCounterTest, OtherKernelsAgainstPlainSums) {
  const std::vector<uint32_t> a = test::DistinctWords(512, 5);
  std::vector<uint32_t> b = test::DistinctWords(512, 6);
  uint32_t plain = 0;
  for (int i = 0; i < 256; ++i) plain += static_cast<uint32_t>(std::popcount(a[i] ^ b[i]));
  EXPECT_EQ(CountBitErrors(a.data(), b.data()), plain);
  b[300] ^= 0xFFFF;  // words 256-511 do not count
  EXPECT_EQ(CountBitErrors(a.data(), b.data()), plain);

  uint32_t copy[512];
  CopyFingerprintBlock(a.data(), copy);
  // The copy covers all 512 words, including the second half that the error count ignores.
  EXPECT_EQ(std::memcmp(copy, a.data(), sizeof copy), 0);

  const std::vector<uint32_t> reference = test::DistinctWords(128, 7);
  std::vector<uint32_t> query = test::DistinctWords(256, 8);
  uint32_t phase = 9;
  const uint32_t p0 = PhaseErrors(query.data(), reference.data(), 2, 0);
  const uint32_t p1 = PhaseErrors(query.data(), reference.data(), 2, 1);
  // Each of the two phases sums 128 words, hence the factor 2. Unlike the other kernels, both
  // phases are expected to count here although the words are unrelated.
  EXPECT_EQ(CompareTwoPhases(query.data(), reference.data(), &phase), std::min(p0, p1) * 2);
  EXPECT_EQ(phase, p1 < p0 ? 1u : 0u);
  // Both phases get one error per word, 128 in all, which scales to 256.
  for (int k = 0; k < 128; ++k) query[2 * k] = query[2 * k + 1] = Flip(reference[k], 1);
  EXPECT_EQ(CompareTwoPhases(query.data(), reference.data(), &phase), 256u);
  EXPECT_EQ(phase, 0u) << "a tie keeps phase 0";

  // Eight phases: the even ones first; an odd phase only below the threshold.
  const CBitErrorCounter counter;
  query = test::DistinctWords(256, 9);
  // An exact match in phase 7 that must stay unseen as long as no even phase falls below the
  // threshold.
  for (int k = 0; k < 32; ++k) query[8 * k + 7] = reference[k];
  uint32_t best = UINT32_MAX;
  uint32_t bestPhase = 0;
  for (int p : {0, 2, 4, 6}) {
    const uint32_t sum = PhaseErrors(query.data(), reference.data(), 8, p);
    // The strict comparison keeps the earlier even phase on a tie, in step with the order in which
    // the kernel tries them.
    if (sum < best) best = sum, bestPhase = static_cast<uint32_t>(p);
  }
  ASSERT_GT(best, 462u);
  EXPECT_EQ(counter.CompareEightPhases(query.data(), reference.data(), &phase), best * 8);
  EXPECT_EQ(phase, bestPhase);
  // Phase 4 drops to 32 errors, below 462, so the odd phases are tried and the exact match in
  // phase 7 is found at last.
  for (int k = 0; k < 32; ++k) query[8 * k + 4] = Flip(reference[k], 1);
  EXPECT_EQ(counter.CompareEightPhases(query.data(), reference.data(), &phase), 0u);
  EXPECT_EQ(phase, 7u);
}

TEST(CompareSongFingerprintsTest, StreamWithItself) {
  // The 100 and 7 words beyond the last whole block form no block of their own, so 3 and 2 blocks
  // are expected.
  const std::vector<uint32_t> three = test::DistinctWords(256 * 3 + 100, 11);
  const std::vector<uint32_t> six = test::DistinctWords(256 * 2 + 7, 12);
  const CUncompressedFingerprint fingerprint = Fingerprint(three, six);
  for (int32_t blockLength : {3, 6}) {
    CSongFingerprintComparison result;
    ASSERT_EQ(CSongFingerprintUtil::CompareSongFingerprints(fingerprint, fingerprint, blockLength,
                                                            result),
              CSongFingerprintUtil::kSuccess);
    ASSERT_EQ(result.GetBlockCount(), blockLength == 3 ? 3 : 2);
    for (int b = 0; b < result.GetBlockCount(); ++b) {
      // Block b matches at kept position 64b with phase 0, and 4 x 64b - 0 = 256b: offsets count
      // sub-fingerprints of the full stream, not kept words.
      EXPECT_EQ(result.GetOffsets()[b], 256 * b) << "length " << blockLength << " block " << b;
      EXPECT_EQ(result.GetBitErrorRates()[b], 0.0f);
    }
  }
}

TEST(CompareSongFingerprintsTest, OffsetsBetweenSubSampledPositions) {
  // The query starts 2 frames into the reference, which lies between two kept words: phase 2 of
  // position 1 lines it up, 4 x 1 - 2 = 2.
  const std::vector<uint32_t> reference = test::DistinctWords(600, 13);
  // Query word 4k + 2 is reference word 4k + 4, which is kept word k + 1; that is why phase 2 fits
  // at position 1 without a single error.
  const std::vector<uint32_t> query(reference.begin() + 2, reference.begin() + 2 + 256);
  CSongFingerprintComparison result;
  ASSERT_EQ(CSongFingerprintUtil::CompareSongFingerprints(Fingerprint(query, {}),
                                                          Fingerprint(reference, {}), 3, result),
            CSongFingerprintUtil::kSuccess);
  ASSERT_EQ(result.GetBlockCount(), 1);
  EXPECT_EQ(result.GetOffsets()[0], 2);
  EXPECT_EQ(result.GetBitErrorRates()[0], 0.0f);

  // The same block twice in the reference: the earlier position wins.
  std::vector<uint32_t> twice(query);
  // Of the 512 words 128 are kept, so positions 0 and 64 both match without error, for offsets 0
  // and 256.
  twice.insert(twice.end(), query.begin(), query.end());
  ASSERT_EQ(CSongFingerprintUtil::CompareSongFingerprints(Fingerprint(query, {}),
                                                          Fingerprint(twice, {}), 3, result),
            CSongFingerprintUtil::kSuccess);
  EXPECT_EQ(result.GetOffsets()[0], 0);
}

TEST(CompareSongFingerprintsTest, ShortReferences) {
  const std::vector<uint32_t> query = test::DistinctWords(512, 14);
  // Shared by the three comparisons below, each of which has to replace the entries left by the
  // one before.
  CSongFingerprintComparison result;
  // 255 sub-fingerprints: 63 sub-sampled words, no position.
  ASSERT_EQ(CSongFingerprintUtil::CompareSongFingerprints(
                Fingerprint(query, {}), Fingerprint(test::DistinctWords(255, 15), {}), 3, result),
            CSongFingerprintUtil::kSuccess);
  ASSERT_EQ(result.GetBlockCount(), 2);
  for (int b = 0; b < 2; ++b) {
    // An offset of -1 does not by itself mean that no position existed, since position 0 with
    // phase 1 gives -1 too. The rate tells them apart: a real one is at most 1.
    EXPECT_EQ(result.GetOffsets()[b], -1);
    EXPECT_EQ(result.GetBitErrorRates()[b], 262144.0f);
  }

  // 256: exactly the one position 0, however poor the match.
  const std::vector<uint32_t> reference = test::DistinctWords(256, 16);
  ASSERT_EQ(CSongFingerprintUtil::CompareSongFingerprints(Fingerprint(query, {}),
                                                          Fingerprint(reference, {}), 3, result),
            CSongFingerprintUtil::kSuccess);
  // Rebuilds the sub-sampled reference, every fourth word, to get the expected value straight from
  // the kernel. With 64 kept words and 64 needed per comparison, only position 0 fits.
  std::vector<uint32_t> kept(64);
  for (int k = 0; k < 64; ++k) kept[k] = reference[4 * k];
  uint32_t phase = 0;
  const uint32_t errors = CBitErrorCounter().Compare(query.data(), kept.data(), &phase);
  ASSERT_EQ(result.GetBlockCount(), 2);
  // 4 x 0 - phase, so the offset ranges from 0 down to -3: the query may begin slightly before the
  // reference.
  EXPECT_EQ(result.GetOffsets()[0], -static_cast<int32_t>(phase));
  const float rate = result.GetBitErrorRates()[0];
  // The kernel's sum is already scaled to a block, so it is divided by a block's 256 x 32 = 8192
  // bits.
  EXPECT_EQ(rate, static_cast<float>(errors / 8192.0));
  // Unrelated words differ in about half their bits; the match is reported all the same, as the
  // comparison applies no cutoff of its own.
  EXPECT_GT(rate, 0.4f);

  // Too short a query: no block, no entry.
  ASSERT_EQ(
      CSongFingerprintUtil::CompareSongFingerprints(Fingerprint(test::DistinctWords(255, 1), {}),
                                                    Fingerprint(reference, {}), 3, result),
      CSongFingerprintUtil::kSuccess);
  // The two entries of the previous comparison must be gone, and the offsets are then null, so
  // callers have to check the count before reading them.
  EXPECT_EQ(result.GetBlockCount(), 0);
  EXPECT_EQ(result.GetOffsets(), nullptr);
}

TEST(ErrorTextTest, UtilityCodes) {
  EXPECT_STREQ(CSongFingerprintUtil::GetErrorText(0), "success");
  EXPECT_STREQ(CSongFingerprintUtil::GetErrorText(1), "I/O Error");
  EXPECT_STREQ(CSongFingerprintUtil::GetErrorText(3), "an undefined error occurred");
  EXPECT_STREQ(CSongFingerprintUtil::GetErrorText(4), "an undefined error occurred");
}

}  // namespace
}  // namespace sonvik
