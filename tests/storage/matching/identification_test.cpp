// An excerpt of a piece, quieter and with noise, is found in the piece by bit errors.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fingerprint/records/song_fingerprint_comparison.h"
#include "fingerprint/records/uncompressed_fingerprint.h"
#include "storage/matching/song_fingerprint_util.h"
#include "tests/storage/matching/music_fingerprint.h"
#include "tests/support/audio/music.h"

namespace sonvik {
namespace {

constexpr double kPieceSeconds = 30.0;
constexpr double kExcerptSeconds = 15.0;
// The excerpt starts on a whole hop of both streams: 5512.5 Hz is 44100 / 8, and the 6-second
// stream's hop is 128 samples, so 1024 samples of 44.1 kHz.
constexpr int kStartHops6 = 500;
constexpr size_t kStartFrame = kStartHops6 * 1024;
constexpr float kGain = 0.3f;
constexpr float kNoise = 0.02f;

// kPieceSeconds of the music of `seed`.
std::vector<float> Piece(uint32_t seed) {
  test::MusicOptions options;
  options.sampleRate = test::kMusicRate;
  options.channels = test::kMusicChannels;
  options.seconds = kPieceSeconds;
  options.seed = seed;
  return test::MakeMusic(options);
}

// The excerpt at kGain with white noise of amplitude kNoise.
std::vector<float> NoisyExcerpt(const std::vector<float>& piece) {
  const auto frames = static_cast<size_t>(kExcerptSeconds * test::kMusicRate);
  std::vector<float> excerpt(piece.begin() + kStartFrame * test::kMusicChannels,
                             piece.begin() + (kStartFrame + frames) * test::kMusicChannels);
  uint32_t state = 99;
  for (float& sample : excerpt) {
    state = state * 1664525u + 1013904223u;
    const float noise = (static_cast<float>(state >> 8) / 16777216.0f * 2.0f - 1.0f) * kNoise;
    sample = sample * kGain + noise;
  }
  return excerpt;
}

TEST(IdentificationTest, NoisyExcerptIsFoundAtItsOffsetAndNotInAnotherPiece) {
  const std::vector<float> piece = Piece(1);
  const CUncompressedFingerprint whole = test::RawFingerprintOf(piece);
  const CUncompressedFingerprint excerpt = test::RawFingerprintOf(NoisyExcerpt(piece));
  const CUncompressedFingerprint other = test::RawFingerprintOf(Piece(2));

  struct Stream {
    int32_t blockLength;
    int32_t startHops;
    int32_t blocks;
  };
  // 15 s give 1260 sub-fingerprints of the 3-second stream and 614 of the 6-second one.
  for (const Stream& s : {Stream{3, 2 * kStartHops6, 4}, Stream{6, kStartHops6, 2}}) {
    CSongFingerprintComparison found;
    ASSERT_EQ(CSongFingerprintUtil::CompareSongFingerprints(excerpt, whole, s.blockLength, found),
              CSongFingerprintUtil::kSuccess);
    ASSERT_EQ(found.GetBlockCount(), s.blocks) << "length " << s.blockLength;
    for (int b = 0; b < s.blocks; ++b) {
      EXPECT_EQ(found.GetOffsets()[b], s.startHops + 256 * b)
          << "length " << s.blockLength << " block " << b;
      EXPECT_LT(found.GetBitErrorRates()[b], 0.25f) << "length " << s.blockLength << " block " << b;
    }

    CSongFingerprintComparison missed;
    ASSERT_EQ(CSongFingerprintUtil::CompareSongFingerprints(excerpt, other, s.blockLength, missed),
              CSongFingerprintUtil::kSuccess);
    ASSERT_EQ(missed.GetBlockCount(), s.blocks);
    for (int b = 0; b < s.blocks; ++b) {
      EXPECT_GT(missed.GetBitErrorRates()[b], 0.35f)
          << "length " << s.blockLength << " block " << b;
    }
  }
}

}  // namespace
}  // namespace sonvik
