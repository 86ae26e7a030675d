// The words the loaded module writes, decoded with the library's own decoder, against a
// straightforward double-precision computation of the same audio.

#include <gtest/gtest.h>

#include <bit>
#include <span>
#include <string>
#include <vector>

#include "fingerprint/coding/default_fingerprint_code_table.h"
#include "fingerprint/coding/fingerprint_decoder.h"
#include "tests/fingerprint/generator/reference_fingerprint.h"
#include "tests/support/audio/music.h"
#include "tests/support/module/siggen_client.h"

namespace sonvik::test {
namespace {

constexpr uint32_t kRates[] = {6000, 8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
// At most one bit in a thousand may differ: single precision puts a difference that is nearly
// zero on the other side now and then.
constexpr double kMostDifferingBits = 0.001;

struct Streams {
  std::vector<uint32_t> threeSecond;
  std::vector<uint32_t> sixSecond;
};

Streams Decode(const std::vector<uint8_t>& record) {
  const std::vector<uint32_t> header = LittleEndianWords(record);
  Streams streams;
  if (header.size() < 7) return streams;
  streams.threeSecond.resize(header[4]);
  streams.sixSecond.resize(header[6]);
  CFingerprintDecoder decoder(GetFingerprintCodeTable());
  const std::span<const uint8_t> bytes(record);
  const size_t second = 4 * header[5];
  EXPECT_GT(decoder.Decode(streams.threeSecond.data(), static_cast<int32_t>(header[4]),
                           bytes.subspan(4 * header[3], second - 4 * header[3])),
            0);
  if (header[6] > 0) {
    EXPECT_GT(decoder.Decode(streams.sixSecond.data(), static_cast<int32_t>(header[6]),
                             bytes.subspan(second)),
              0);
  }
  return streams;
}

// Bits that differ between loud words of the two streams, and the bits compared.
std::pair<size_t, size_t> DifferingBits(const std::vector<uint32_t>& got,
                                        const ReferenceStream& want) {
  size_t differing = 0;
  size_t compared = 0;
  for (size_t i = 0; i < got.size() && i < want.words.size(); ++i) {
    if (want.silent[i]) continue;
    differing += static_cast<size_t>(std::popcount(got[i] ^ want.words[i]));
    compared += 32;
  }
  return {differing, compared};
}

TEST(ModuleWordsTest, EveryFormatGivesTheWordsOfADoublePrecisionComputation) {
  const LoadedModule* module = LoadedModule::Load(SONVIK_MODULE_PATH);
  ASSERT_NE(module, nullptr);
  for (uint32_t rate : kRates) {
    for (uint32_t bits : {8u, 16u}) {
      for (uint32_t channels : {1u, 2u}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(bits) + " bits, " +
                     std::to_string(channels) + " channels");
        MusicOptions options;
        options.sampleRate = static_cast<int>(rate);
        options.channels = static_cast<int>(channels);
        options.seconds = 2.0;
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

        const std::vector<double> samples = ReferenceResample(pcm, rate, bits, channels);
        const ReferenceStream threeSecond = ReferenceSubFingerprints(samples, 2048, 64);
        const ReferenceStream sixSecond = ReferenceSubFingerprints(samples, 4096, 128);
        ASSERT_EQ(got.threeSecond.size(), threeSecond.words.size());
        ASSERT_EQ(got.sixSecond.size(), sixSecond.words.size());
        ASSERT_GT(got.sixSecond.size(), 10u);
        for (const auto& [stream, reference] :
             {std::pair{&got.threeSecond, &threeSecond}, std::pair{&got.sixSecond, &sixSecond}}) {
          const auto [differing, compared] = DifferingBits(*stream, *reference);
          EXPECT_GT(compared, stream->size() * 32 * 9 / 10) << "too many silent words";
          EXPECT_LE(differing, compared * kMostDifferingBits)
              << differing << " of " << compared << " bits differ";
        }
      }
    }
  }
}

}  // namespace
}  // namespace sonvik::test
