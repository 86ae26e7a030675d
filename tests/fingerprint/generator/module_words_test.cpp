// The words the loaded module writes, read against the expected codes rather than the library's
// own table, against a straightforward double-precision computation of the same audio.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "fingerprint/stages/stream_records.h"
#include "tests/support/audio/music.h"
#include "tests/support/fingerprint/reference_fingerprint.h"
#include "tests/support/module/siggen_client.h"
#include "tests/support/storage/coded_words.h"

namespace sonvik::test {
namespace {

// At most one bit in a thousand may differ: single precision puts a difference that is nearly
// zero on the other side now and then.
constexpr double kMostDifferingBits = 0.001;

struct Streams {
  std::vector<uint32_t> threeSecond;
  std::vector<uint32_t> sixSecond;
};

// The run of `count` words coded from the first bit of `bytes`.
std::vector<uint32_t> ReadRun(std::span<const uint8_t> bytes, uint32_t count) {
  // The cursor and the reader are new for each run, so no state carries over from the first stream
  // into the second.
  BitCursor bits(bytes);
  CodedWordReader reader;
  std::vector<uint32_t> words(count);
  for (uint32_t& word : words) {
    // On an early end the words not yet read stay 0 and the vector keeps its full count. The
    // failure is recorded without stopping the test.
    if (!reader.Next(bits, word)) {
      ADD_FAILURE() << "a run of " << count << " words ends early";
      break;
    }
  }
  return words;
}

// Header words 3 and 5 are the word offsets of the streams, 4 and 6 their word counts. Offsets 7
// and 9 give bytes 28 to 35 for the first stream, and the second runs from byte 36 to the end.
Streams Decode(const std::vector<uint8_t>& record) {
  const std::vector<uint32_t> header = LittleEndianWords(record);
  Streams streams;
  // A record too short for its header gives two empty streams, which then fail the size checks in
  // the test.
  if (header.size() < 7) return streams;
  const std::span<const uint8_t> bytes(record);
  const size_t first = 4 * header[3];
  const size_t second = 4 * header[5];
  streams.threeSecond = ReadRun(bytes.subspan(first, second - first), header[4]);
  streams.sixSecond = ReadRun(bytes.subspan(second), header[6]);
  return streams;
}

TEST(ModuleWordsTest, EveryFormatGivesTheWordsOfADoublePrecisionComputation) {
  const LoadedModule* module = LoadedModule::Load(SONVIK_MODULE_PATH);
  ASSERT_NE(module, nullptr);
  for (uint32_t rateIndex = 0; rateIndex < kSampleRates.size(); ++rateIndex) {
    const uint32_t rate = kSampleRates[rateIndex];
    for (uint32_t bits : {8u, 16u}) {
      for (uint32_t channels : {1u, 2u}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(bits) + " bits, " +
                     std::to_string(channels) + " channels");
        MusicOptions options;
        options.sampleRate = static_cast<int>(rate);
        options.channels = static_cast<int>(channels);
        options.seconds = 2.0;
        // Gives each combination its own music: 44100 Hz, 8 bits and 2 channels use seed 44110.
        options.seed = rate + bits + channels;
        const std::vector<float> music = MakeMusic(options);
        const std::vector<uint8_t> pcm = bits == 8 ? ToPcm8(music) : ToPcm16(music);

        SiggenRequest request;
        request.sampleRate = rate;
        request.bitsPerSample = bits;
        request.channels = channels;
        request.options = "fp";
        const SiggenReply reply = RunSiggen(*module, request, pcm);
        ASSERT_EQ(reply.result, SiggenOk);
        const std::vector<ResultElement> elements = ParseResult(reply.xml);
        ASSERT_EQ(elements.size(), 1u);
        const Streams got = Decode(DecodeBase64(elements[0].at("DATA")));

        // The reference is told the rate by its index, so its table must list the rates in the
        // order of kSampleRates.
        const std::vector<double> samples = ReferenceDecimate(
            ReferenceMix(pcm, static_cast<int>(bits), static_cast<int>(channels)), rateIndex);
        // Frame and hop are in decimated samples; both streams advance by 1/32 of their frame.
        const auto threeSecond = ReferenceSubFingerprints(samples, 2048, 64);
        const auto sixSecond = ReferenceSubFingerprints(samples, 4096, 128);
        ASSERT_EQ(got.threeSecond.size(), threeSecond.size());
        ASSERT_EQ(got.sixSecond.size(), sixSecond.size());
        // Keeps the comparison below from passing on an almost empty stream.
        ASSERT_GT(got.sixSecond.size(), 10u);
        for (const auto& [stream, reference] :
             {std::pair{&got.threeSecond, &threeSecond}, std::pair{&got.sixSecond, &sixSecond}}) {
          const BitComparison c = CompareWords(*stream, *reference);
          // Silent words are left out of the comparison, so a low error rate means little unless
          // most words took part. For a stream of 50 words, more than 45 must have been compared.
          EXPECT_GT(c.comparedWords, static_cast<int64_t>(stream->size() * 9 / 10))
              << "too many silent words";
          // With 100 words compared there are 3200 bits, of which at most 3 may differ.
          EXPECT_LE(c.errorRate, kMostDifferingBits)
              << c.differentBits << " bits of " << c.comparedWords << " words differ";
        }
      }
    }
  }
}

}  // namespace
}  // namespace sonvik::test
