/*
 * Turns float samples into fingerprints by running them through a real generator. Both public
 * functions build a FedGenerator, which starts a generator and writes all samples as 16-bit PCM,
 * then ask it for the compressed or the raw form. Results are returned by value, because the
 * generator is destroyed when the function ends.
 */
#include "tests/storage/matching/music_fingerprint.h"

#include <gtest/gtest.h>

#include "fingerprint/fingerprint_generator_factory.h"
#include "tests/support/audio/music.h"

namespace sonvik::test {
namespace {

constexpr uint32_t kBits = 16;

// A generator fed the whole of `samples`, destroyed with the object.
class FedGenerator {
 public:
  explicit FedGenerator(const std::vector<float>& samples)
      : generator_(CreateFingerprintGenerator()) {
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void and cannot be used
    // in a constructor.
    EXPECT_NE(generator_, nullptr);
    EXPECT_EQ(generator_->Start(), kGeneratorOk);
    const std::vector<uint8_t> pcm = ToPcm16(samples);
    // Write counts frames, one sample per channel, so the interleaved total is divided by the
    // channel count.
    const auto frames = static_cast<uint32_t>(samples.size() / kMusicChannels);
    EXPECT_EQ(generator_->Write(pcm.data(), frames, kMusicRate, kBits, kMusicChannels,
                                kAudioFormatLinear),
              kGeneratorOk);
  }
  ~FedGenerator() { DestroyFingerprintGenerator(generator_); }
  // A copy would destroy the same generator twice.
  FedGenerator(const FedGenerator&) = delete;
  FedGenerator& operator=(const FedGenerator&) = delete;

  CFingerprintGenerator* operator->() const { return generator_; }

 private:
  CFingerprintGenerator* generator_;
};

}  // namespace

CCompressedFingerprint CompressedMusic::View() const {
  CCompressedFingerprint record;
  record.data = const_cast<uint8_t*>(bytes.data());
  record.length = static_cast<uint32_t>(bytes.size());
  record.duration = duration;
  record.silencePercentage = silencePercentage;
  return record;
}

CompressedMusic CompressedFingerprintOf(const std::vector<float>& samples) {
  FedGenerator generator(samples);
  CCompressedFingerprint record;
  EXPECT_EQ(generator->GetFingerprint(record), kGeneratorOk);
  CompressedMusic music;
  // Copied while `generator` is still in scope.
  music.bytes.assign(record.data, record.data + record.length);
  music.duration = record.duration;
  music.silencePercentage = record.silencePercentage;
  return music;
}

CUncompressedFingerprint RawFingerprintOf(const std::vector<float>& samples) {
  FedGenerator generator(samples);
  CUncompressedFingerprint raw;
  EXPECT_EQ(generator->GetUncompressedFingerprint(raw), kGeneratorOk);
  return raw;
}

}  // namespace sonvik::test
