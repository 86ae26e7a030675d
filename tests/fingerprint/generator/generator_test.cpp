/*
 * Drives the fingerprint generator through its public calls and checks the result codes along with
 * the data. A stream opens with Start, takes audio through Write and is closed by either
 * fingerprint getter, after which Start may open another on the same object. Chroma is read
 * separately and closes nothing. Several tests run two generators on equal audio, because a single
 * stream can be read out by only one of the two fingerprint getters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fingerprint/fingerprint_generator_factory.h"
#include "fingerprint/records/chroma_data.h"
#include "fingerprint/records/compressed_fingerprint.h"
#include "fingerprint/records/uncompressed_fingerprint.h"
#include "fingerprint/stages/g711.h"
#include "tests/support/audio/music.h"

namespace sonvik {
namespace {

constexpr uint32_t kRate = 44100;

// Leaves the sample rate at the default of MusicOptions. Write declares the audio as kRate, so the
// durations of 3.0 and 2.0 seconds checked below rely on the two rates agreeing.
std::vector<uint8_t> Music(double seconds, uint32_t seed = 3) {
  test::MusicOptions options;
  options.channels = 1;
  options.seconds = seconds;
  options.seed = seed;
  return test::ToPcm16(test::MakeMusic(options));
}

// A generator owned for the length of a test.
class Generator {
 public:
  Generator(bool fingerprint, bool chroma)
      : generator_(CreateFingerprintGeneratorEx(fingerprint, chroma)) {}
  ~Generator() { DestroyFingerprintGenerator(generator_); }
  // The destructor destroys generator_, so a copy would destroy the same object a second time.
  Generator(const Generator&) = delete;
  Generator& operator=(const Generator&) = delete;

  CFingerprintGenerator* operator->() const { return generator_; }
  // 16-bit mono linear PCM, or one byte per sample for A-law and mu-law.
  int32_t Write(const std::vector<uint8_t>& pcm, uint32_t format = kAudioFormatLinear) {
    // Any format other than the two 8-bit ones, including an unknown number, is declared as 16
    // bits.
    const uint32_t bits = format == kAudioFormatALaw || format == kAudioFormatMuLaw ? 8 : 16;
    // Write takes a count of samples, not bytes: 88200 bytes at 16 bits are 88200 * 8 / 16 = 44100
    // samples, one second at kRate.
    return generator_->Write(pcm.data(), static_cast<uint32_t>(pcm.size() * 8 / bits), kRate, bits,
                             1, format);
  }
  // Closes the stream, so the generator needs a new Start before it takes more audio. The check is
  // an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
  CUncompressedFingerprint Streams() {
    CUncompressedFingerprint streams;
    EXPECT_EQ(generator_->GetUncompressedFingerprint(streams), kGeneratorOk);
    return streams;
  }

 private:
  CFingerprintGenerator* generator_;
};

TEST(GeneratorTest, StreamsStartOnceAndEndWithTheirFingerprint) {
  Generator generator(true, false);
  EXPECT_EQ(generator.Write(Music(0.5)), kGeneratorNotStarted);
  EXPECT_EQ(generator->Start(), kGeneratorOk);
  EXPECT_EQ(generator->Start(), kGeneratorAlreadyStarted);

  // Without audio: no words, no duration, no silence figure.
  CCompressedFingerprint empty;
  // A value other than -1, so the check below proves that the getter wrote the field.
  empty.silencePercentage = 5;
  // Succeeds even with no audio written, and closes the stream like any other successful call.
  EXPECT_EQ(generator->GetFingerprint(empty), kGeneratorOk);
  EXPECT_EQ(empty.length, 0u);
  EXPECT_EQ(empty.duration, 0.0f);
  EXPECT_EQ(empty.silencePercentage, -1);

  // Ended: both getters report it, the uncompressed one setting only the silence percentage.
  CUncompressedFingerprint ended;
  ended.SetSilencePercentage(7);
  EXPECT_EQ(generator->GetUncompressedFingerprint(ended), kGeneratorNotStarted);
  EXPECT_EQ(ended.GetSilencePercentage(), -1);
  EXPECT_EQ(generator->GetFingerprint(empty), kGeneratorNotStarted);
  EXPECT_EQ(generator.Write(Music(0.5)), kGeneratorNotStarted);
}

TEST(GeneratorTest, EachStreamOnTheChainIsMeasuredFromItsOwnStart) {
  const std::vector<uint8_t> first = Music(3.0, 1);
  const std::vector<uint8_t> second = Music(2.0, 2);
  // The fresh generator hears only the second piece and so provides the words the reused one must
  // match after its earlier stream.
  Generator fresh(true, false);
  ASSERT_EQ(fresh->Start(), kGeneratorOk);
  ASSERT_EQ(fresh.Write(second), kGeneratorOk);
  const CUncompressedFingerprint expected = fresh.Streams();

  Generator reused(true, false);
  ASSERT_EQ(reused->Start(), kGeneratorOk);
  ASSERT_EQ(reused.Write(first), kGeneratorOk);
  const CUncompressedFingerprint firstStreams = reused.Streams();
  EXPECT_NEAR(firstStreams.GetDuration(), 3.0, 1e-4);
  // Start succeeds here because Streams() has closed the first stream; otherwise it would return
  // kGeneratorAlreadyStarted.
  ASSERT_EQ(reused->Start(), kGeneratorOk);
  ASSERT_EQ(reused.Write(second), kGeneratorOk);
  const CUncompressedFingerprint secondStreams = reused.Streams();

  // The flush at the end of the first stream leaves nothing behind in the chain.
  EXPECT_EQ(secondStreams, expected);
  EXPECT_NEAR(secondStreams.GetDuration(), 2.0, 1e-4);
  EXPECT_EQ(secondStreams.GetSilencePercentage(), 0);
  EXPECT_GT(secondStreams.GetThreeSecondLength(), 0u);
}

TEST(GeneratorTest, TheCompressedFingerprintHoldsTheRawStreams) {
  const std::vector<uint8_t> pcm = Music(3.0);
  Generator raw(true, false);
  Generator compressed(true, false);
  ASSERT_EQ(raw->Start(), kGeneratorOk);
  ASSERT_EQ(compressed->Start(), kGeneratorOk);
  ASSERT_EQ(raw.Write(pcm), kGeneratorOk);
  ASSERT_EQ(compressed.Write(pcm), kGeneratorOk);
  const CUncompressedFingerprint streams = raw.Streams();
  CCompressedFingerprint record;
  ASSERT_EQ(compressed->GetFingerprint(record), kGeneratorOk);

  // The record's header counts the words of each stream and starts each with its first word.
  ASSERT_GE(record.length, 36u);
  // The minimum of 36 bytes is nine words: seven of header and at least one for each stream, so
  // there is a first word of each to compare.
  std::vector<uint32_t> words(record.length / 4);
  std::memcpy(words.data(), record.data, words.size() * 4);
  // The header counts words while the uncompressed lengths are in bytes.
  EXPECT_EQ(words[4] * 4, streams.GetThreeSecondLength());
  EXPECT_EQ(words[6] * 4, streams.GetSixSecondLength());
  // Only the first word of a stream is stored as it stands; later ones are coded and cannot be
  // compared directly. For the second stream, words[5] gives the index of that first word.
  EXPECT_EQ(std::memcmp(&words[7], streams.GetThreeSecondData(), 4), 0);
  EXPECT_EQ(std::memcmp(&words[words[5]], streams.GetSixSecondData(), 4), 0);
  EXPECT_EQ(record.duration, streams.GetDuration());
  EXPECT_EQ(record.silencePercentage, streams.GetSilencePercentage());
}

TEST(GeneratorTest, FormatsReachTheSource) {
  // A-law and mu-law codes give the words of their decoded 16-bit samples; an unknown format is
  // linear PCM; a rate outside the table is refused and leaves the stream running.
  std::vector<uint8_t> codes(kRate * 2);
  // Since 7 is odd, any 256 consecutive steps of i * 7 give all 256 byte values, so each full run
  // of 300 covers every code. The i / 300 term shifts the pattern from run to run: i = 300 gives
  // 2101, which is 53 as a byte rather than 52.
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<uint8_t>(i * 7 + i / 300);
  for (uint32_t format : {kAudioFormatALaw, kAudioFormatMuLaw}) {
    std::vector<uint8_t> linear;
    for (uint8_t code : codes) {
      // The cast to unsigned makes the split into bytes plain for negative samples: -2 becomes
      // 0xFFFE and is stored as FE, FF, low byte first.
      const auto sample = static_cast<uint16_t>(format == kAudioFormatALaw ? ALawToLinear(code)
                                                                           : MuLawToLinear(code));
      linear.push_back(static_cast<uint8_t>(sample & 0xFF));
      linear.push_back(static_cast<uint8_t>(sample >> 8));
    }
    Generator coded(true, false);
    Generator plain(true, false);
    ASSERT_EQ(coded->Start(), kGeneratorOk);
    ASSERT_EQ(plain->Start(), kGeneratorOk);
    ASSERT_EQ(coded.Write(codes, format), kGeneratorOk);
    // Format 7 is the unknown one; the wrapper sends it as 16-bit samples and the generator must
    // read them as linear PCM.
    ASSERT_EQ(plain.Write(linear, 7), kGeneratorOk);
    EXPECT_EQ(coded.Streams(), plain.Streams()) << "format " << format;
  }

  Generator generator(true, false);
  ASSERT_EQ(generator->Start(), kGeneratorOk);
  const std::vector<uint8_t> pcm = Music(1.0);
  // Calls the generator directly because the wrapper would pass kRate instead of 44000.
  EXPECT_EQ(generator->Write(pcm.data(), 100, 44000, 16, 1, kAudioFormatLinear),
            kGeneratorFormatRefused);
  // No new Start comes before this Write, so its success shows that the refusal did not end the
  // stream.
  EXPECT_EQ(generator.Write(pcm), kGeneratorOk);
}

TEST(GeneratorTest, FlagsDecideWhatCanBeAskedFor) {
  Generator chromaOnly(false, true);
  Generator fingerprintOnly(true, false);
  CCompressedFingerprint record;
  CUncompressedFingerprint streams;
  CChromaData chroma;
  // None of these generators has been started, yet the flag error is returned, so a missing flag
  // takes precedence over a missing Start.
  EXPECT_EQ(chromaOnly->GetFingerprint(record), kGeneratorNoFingerprintFlag);
  EXPECT_EQ(chromaOnly->GetUncompressedFingerprint(streams), kGeneratorNoFingerprintFlag);
  EXPECT_EQ(fingerprintOnly->GetChroma(chroma), kGeneratorNoChromaFlag);
  // No spectrum has reached the extractor yet.
  EXPECT_EQ(chromaOnly->GetChroma(chroma), kGeneratorNotStarted);
  EXPECT_TRUE(chroma.blob.empty());
}

TEST(GeneratorTest, ChromaIsReadFromTheSpectraSoFar) {
  Generator generator(true, true);
  ASSERT_EQ(generator->Start(), kGeneratorOk);
  ASSERT_EQ(generator.Write(Music(3.0)), kGeneratorOk);
  CChromaData early;
  ASSERT_EQ(generator->GetChroma(early), kGeneratorOk);
  EXPECT_EQ(early.sampleRate, 5512.5f);
  EXPECT_EQ(early.samplesPerFrame, 1024u);
  EXPECT_EQ(early.bins, 12u);
  EXPECT_GT(early.frames, 10u);
  // Each frame takes 24 bytes, which is two for each of the 12 bins.
  EXPECT_EQ(early.dataBytes, early.frames * 24);
  // A frame stands for 1024 / 5512.5, about 0.186 seconds, so 11 frames last about 2.04 seconds.
  EXPECT_FLOAT_EQ(early.duration, early.frames * 1024 / 5512.5f);
  EXPECT_EQ(early.scoreCount, 1u);
  // With 11 frames and one score the blob has 44 + 4 + 264 = 312 bytes.
  EXPECT_EQ(early.blob.size(), 44 + 4 * early.scoreCount + early.dataBytes);

  // Ending the fingerprint stream does not touch the chroma: the same spectra give the same blob.
  CCompressedFingerprint record;
  ASSERT_EQ(generator->GetFingerprint(record), kGeneratorOk);
  CChromaData late;
  ASSERT_EQ(generator->GetChroma(late), kGeneratorOk);
  EXPECT_EQ(late.blob, early.blob);
}

TEST(GeneratorTest, EveryCodeHasAText) {
  Generator generator(true, false);
  struct Case {
    int32_t code;
    const char* text;
  };
  // Codes 4, 9 and -1 have no text of their own and share the fallback.
  for (const Case& c :
       {Case{0, "success"}, Case{1, "format of audio provided is not supported"},
        Case{2, "fingerprinting not started; call Start()"},
        Case{3, "fingerprinting already started; call has no effect"},
        Case{5, "fingerprinting flag is not set; can't get fingerprint data"},
        Case{6, "chroma flag is not set; can't get chroma data"}, Case{10, "not enough memory"},
        Case{4, "an undefined error occurred"}, Case{9, "an undefined error occurred"},
        Case{-1, "an undefined error occurred"}}) {
    EXPECT_STREQ(generator->GetErrorText(c.code), c.text) << c.code;
  }
  CFingerprintGenerator* none = nullptr;
  // Destroying a null pointer is allowed and leaves it null; destroying a live generator also
  // resets the caller's pointer, as the end of the test shows.
  DestroyFingerprintGenerator(none);
  EXPECT_EQ(none, nullptr);
  CFingerprintGenerator* made = CreateFingerprintGenerator();
  ASSERT_NE(made, nullptr);
  CChromaData chroma;
  // The factory without arguments makes a generator without chroma, so the flag error comes back.
  EXPECT_EQ(made->GetChroma(chroma), kGeneratorNoChromaFlag);
  DestroyFingerprintGenerator(made);
  EXPECT_EQ(made, nullptr);
}

}  // namespace
}  // namespace sonvik
