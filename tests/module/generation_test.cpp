/*
 * Runs deterministic music and pure tones through the loaded module and checks the numbers and
 * data in the XML it returns. CountsFor predicts sub-fingerprint and chroma column counts from the
 * frame count and sample rate alone, and the first test compares them with the decoded DATA of
 * each format. The next two tests need no prediction: they take one run as reference and require
 * the same data when the writes are cut differently or when eight sessions run at once. The last
 * reads the chroma matrix itself, through RowMeans, to see which row a known note fills.
 */
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tests/module/audio_cases.h"
#include "tests/module/module_fixture.h"

namespace sonvik::test {
namespace {

// Counts that follow from the chain's arithmetic, computed here independently of the module.
struct ExpectedCounts {
  uint32_t threeSecond = 0;  // sub-fingerprints of the 2048-sample fingerprinter
  uint32_t sixSecond = 0;    // and of the 4096-sample one
  // Derived from the 2048-sample frames before their first is dropped, so it doesn't follow from
  // threeSecond / 16.
  uint32_t chromaFrames = 0;
};

// Example: 110250 frames at 44100 Hz give step 3528, which is 8 input samples, and 110249 / 8 + 1
// = 13782 resampled ones. These hold 184 frames of 2048 and 76 of 4096, so 183 and 75
// sub-fingerprints are expected, and (184 + 15) / 16 = 12 chroma columns. The step is exact only
// for rates divisible by 25, as those in kAllRates are.
ExpectedCounts CountsFor(uint64_t frames, uint32_t rate) {
  // The decimator emits one sample at each read position k x rate / 5512.5 that lies within the
  // input: positions in 441ths of an input sample advance by rate x 2 / 25.
  const uint64_t step = rate * 2 / 25;
  // The last readable position is frames - 1. Empty input is handled apart because the unsigned
  // subtraction would wrap.
  const uint64_t samples = frames == 0 ? 0 : (frames - 1) * 441 / step + 1;
  // A fingerprinter computes one frame per hop once N samples are in; the first is not emitted.
  auto framesOf = [samples](uint64_t n, uint64_t hop) {
    return samples < n ? 0 : (samples - n) / hop + 1;
  };
  ExpectedCounts counts;
  const uint64_t framesA = framesOf(2048, 64);
  counts.threeSecond = static_cast<uint32_t>(framesA == 0 ? 0 : framesA - 1);
  const uint64_t framesB = framesOf(4096, 128);
  counts.sixSecond = static_cast<uint32_t>(framesB == 0 ? 0 : framesB - 1);
  // One spectrum in 16 becomes a chroma column, the first included.
  counts.chromaFrames = static_cast<uint32_t>((framesA + 15) / 16);
  return counts;
}

// The pointer refers into the caller's vector, so that must outlive it; null means no element has
// this ALG.
const ResultElement* Find(const std::vector<ResultElement>& elements, const std::string& alg) {
  for (const ResultElement& element : elements) {
    if (element.at("ALG") == alg) return &element;
  }
  return nullptr;
}

using GenerationTest = ModuleTest;

TEST_F(GenerationTest, EveryRateSizeAndChannelCountGivesTheExpectedCounts) {
  // Long enough to fill the longer window, 4096 samples or about 0.74 s at 5512.5 Hz, so neither
  // fingerprint count is zero.
  constexpr double kSeconds = 2.5;
  for (uint32_t rate : kAllRates) {
    for (uint32_t bits : {8u, 16u}) {
      for (uint32_t channels : {1u, 2u}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(bits) + " bits, " +
                     std::to_string(channels) + " channels");
        const std::vector<uint8_t> pcm = MusicPcm(rate, bits, channels, kSeconds);
        const uint64_t frames = pcm.size() / (bits / 8 * channels);
        SiggenRequest request;
        request.sampleRate = rate;
        request.bitsPerSample = bits;
        request.channels = channels;
        // In bytes: 4096 whole frames in whichever format is being tested.
        request.pieces = {4096 * bits / 8 * channels};
        const SiggenReply reply = RunSiggen(*module_, request, pcm);
        ASSERT_EQ(reply.finish, SiggenFinished);
        ASSERT_EQ(reply.result, SiggenOk);

        const std::vector<ResultElement> elements = ParseResult(reply.xml);
        const ResultElement* fingerprint = Find(elements, "Kestrom ZEPAGen");
        const ResultElement* chroma = Find(elements, "Chroma");
        ASSERT_TRUE(fingerprint && chroma);
        const ExpectedCounts expected = CountsFor(frames, rate);
        const std::vector<uint32_t> words =
            LittleEndianWords(DecodeBase64(fingerprint->at("DATA")));
        ASSERT_GE(words.size(), 8u);
        EXPECT_EQ(words[4], expected.threeSecond);
        EXPECT_EQ(words[6], expected.sixSecond);
        EXPECT_EQ(std::stoul(fingerprint->at("COUNT")), words.size() * 4);
        EXPECT_NEAR(std::stod(fingerprint->at("DURATION")), 1000.0 * frames / rate, 1.0);
        EXPECT_EQ(fingerprint->at("CHANNELS"), std::to_string(channels));
        EXPECT_EQ(fingerprint->at("SAMPLE_RATE"), std::to_string(rate));
        EXPECT_EQ(fingerprint->at("SAMPLE_SIZE"), std::to_string(bits));

        // Word 7 holds a number of 4-byte scores that shifts all that follows: the column count is
        // at word 9 + scores and the matrix starts at byte 44 + 4 x scores. Each size check comes
        // before the reads that depend on it. A column takes 24 bytes, 2 for each of 12 rows.
        const std::vector<uint8_t> blob = DecodeBase64(chroma->at("DATA"));
        ASSERT_GE(blob.size(), 48u);
        const std::vector<uint32_t> blobWords = LittleEndianWords(blob);
        const uint32_t scores = blobWords[7];
        ASSERT_GE(blob.size(), 44u + 4 * scores);
        EXPECT_EQ(blobWords[9 + scores], expected.chromaFrames);
        EXPECT_EQ(blob.size(), 44u + 4 * scores + 24 * expected.chromaFrames);
        // A column stands for 16 hops of 64 samples, 1024 in all, at 5.5125 samples per
        // millisecond: about 185.8 ms.
        EXPECT_NEAR(std::stod(chroma->at("DURATION")), expected.chromaFrames * 1024 / 5.5125, 1.0);
      }
    }
  }
}

TEST_F(GenerationTest, HowTheAudioIsCutIntoWritesChangesNoData) {
  const std::vector<uint8_t> pcm = MusicPcm(44100, 16, 2, 4.0, 7);
  SiggenRequest whole;
  const SiggenReply reference = RunSiggen(*module_, whole, pcm);
  ASSERT_EQ(reference.result, SiggenOk);
  const std::vector<ResultElement> expected = ParseResult(reference.xml);
  ASSERT_EQ(expected.size(), 2u);

  // Piece sizes in frames of 4 bytes: single frames, sizes around the source's chunks of 1000
  // frames, and odd sizes, each at every alignment of the buffer.
  const std::vector<std::vector<size_t>> cuts = {
      {4}, {4 * 999, 4 * 1000, 4 * 1001}, {4 * 3, 4 * 17, 4 * 250, 4 * 4093}, {4 * 65536}};
  for (size_t cut = 0; cut < cuts.size(); ++cut) {
    for (size_t misalignment : {0u, 1u, 2u, 3u}) {
      SCOPED_TRACE("cut " + std::to_string(cut) + ", misalignment " + std::to_string(misalignment));
      SiggenRequest request;
      request.pieces = cuts[cut];
      request.misalignment = misalignment;
      const SiggenReply reply = RunSiggen(*module_, request, pcm);
      ASSERT_EQ(reply.result, SiggenOk);
      const std::vector<ResultElement> got = ParseResult(reply.xml);
      ASSERT_EQ(got.size(), 2u);
      // Elements are paired by position, so their order must not change with the cut either.
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].at("DATA"), expected[i].at("DATA")) << expected[i].at("ALG");
        EXPECT_EQ(got[i].at("DURATION"), expected[i].at("DURATION"));
      }
    }
  }
}

TEST_F(GenerationTest, SessionsOnEightThreadsGiveTheSingleThreadedResults) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 2;
  std::vector<std::vector<uint8_t>> pieces;
  std::vector<std::string> expected;
  for (int i = 0; i < kThreads; ++i) {
    // Each thread has its own piece and format, so that the threads do different work.
    const uint32_t rate = kAllRates[i + 2];
    pieces.push_back(MusicPcm(rate, 16, 1 + i % 2, 3.0, 100 + i));
  }
  // Must describe the same format as the piece made for index i above, or the module would read
  // the PCM wrongly. The offset of 2 into the ten rates leaves room for exactly eight threads.
  // 6000 bytes are whole frames in mono (3000) and in stereo (1500).
  auto requestFor = [](int i) {
    SiggenRequest request;
    request.sampleRate = kAllRates[i + 2];
    request.channels = 1 + i % 2;
    request.pieces = {6000};
    return request;
  };
  // Compares only the DATA texts, since the document also carries time digits that can differ
  // between runs.
  auto dataOf = [](const SiggenReply& reply) {
    std::string data;
    for (const ResultElement& element : ParseResult(reply.xml)) data += element.at("DATA") + "\n";
    return data;
  };
  for (int i = 0; i < kThreads; ++i) {
    const SiggenReply reply = RunSiggen(*module_, requestFor(i), pieces[i]);
    ASSERT_EQ(reply.result, SiggenOk);
    expected.push_back(dataOf(reply));
  }

  // Sized before the threads start, so each appends to its own inner vector and no lock is needed.
  // The results are compared only after the joins.
  std::vector<std::vector<std::string>> got(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < kRounds; ++round) {
        got[i].push_back(dataOf(RunSiggen(*module_, requestFor(i), pieces[i])));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    for (int round = 0; round < kRounds; ++round) {
      EXPECT_EQ(got[i][round], expected[i]) << "thread " << i << ", round " << round;
    }
  }
}

// Mean share of each of the 12 pitch-class rows over the frames of a chroma blob.
std::vector<double> RowMeans(const std::vector<uint8_t>& blob) {
  const std::vector<uint32_t> words = LittleEndianWords(blob);
  const uint32_t scores = words[7];
  const uint32_t frames = words[9 + scores];
  const size_t start = 44 + 4 * scores;
  std::vector<double> means(12, 0.0);
  for (uint32_t row = 0; row < 12; ++row) {
    for (uint32_t frame = 0; frame < frames; ++frame) {
      // The matrix is stored row by row, each value a little-endian 16-bit number with 32768 as
      // 1.0: bytes 0x00 0x40 give 0.5. With 12 frames, the tenth row (index 9) starts 2 x 108 =
      // 216 bytes in. Zero frames leave the means at 0, as the division is never reached.
      const size_t at = start + 2 * (row * frames + frame);
      means[row] += (blob[at] | blob[at + 1] << 8) / 32768.0 / frames;
    }
  }
  return means;
}

// Rows go up in semitones from C, with octaves folded together, which is why A3 and A4 both expect
// row 10.
TEST_F(GenerationTest, ChromaOfKnownNotesLandsInTheirRows) {
  struct Note {
    const char* name;
    double hz;
    size_t row;  // counted from 1
  };
  for (const Note& note : {Note{"C4", 261.626, 1}, Note{"E4", 329.628, 5}, Note{"A4", 440.0, 10},
                           Note{"A3", 220.0, 10}, Note{"G3", 195.998, 8}}) {
    SCOPED_TRACE(note.name);
    MusicOptions options;
    options.seconds = 3.0;
    const std::vector<uint8_t> pcm = ToPcm16(MakeTone(note.hz, options));
    SiggenRequest request;
    request.options = "ch";
    const SiggenReply reply = RunSiggen(*module_, request, pcm);
    ASSERT_EQ(reply.result, SiggenOk);
    const std::vector<ResultElement> elements = ParseResult(reply.xml);
    ASSERT_EQ(elements.size(), 1u);
    const std::vector<double> means = RowMeans(DecodeBase64(elements[0].at("DATA")));
    size_t loudest = 0;
    for (size_t row = 1; row < means.size(); ++row) {
      if (means[row] > means[loudest]) loudest = row;
    }
    EXPECT_EQ(loudest + 1, note.row);
    // Being the loudest isn't enough: the note's row must hold over half of full scale on average.
    EXPECT_GT(means[loudest], 0.5);
  }
}

}  // namespace
}  // namespace sonvik::test
