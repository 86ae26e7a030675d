/*
 * Exercises the stage classes through sinks that record what reaches them and answer with distinct
 * codes, so a test can tell how far a call got and whose answer came back. Further tests check the
 * values that travel between stages: the audio chunk's rate and format rules and the carrying of
 * stream positions. The last one covers the collector that gathers words at the end of a chain.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fingerprint/stages/splitter.h"
#include "fingerprint/stages/stage_templates.h"
#include "fingerprint/stages/stream_position.h"
#include "fingerprint/stages/stream_records.h"
#include "fingerprint/stages/sub_fingerprint_collector.h"

namespace sonvik {
namespace {

// Records what reaches it and answers Write with a chosen code.
class RecordingSink : public CSinkStage<CSampleChunk> {
 public:
  explicit RecordingSink(int32_t writeResult = 0) : writeResult_(writeResult) {}
  int32_t OnWrite(const CSampleChunk& record) override {
    counts.push_back(record.count);
    return writeResult_;
  }
  int32_t OnFlush() override {
    ++flushes;
    // A nonzero answer, so a test can see that the sink's Flush returns 0 instead of passing this
    // on. OnNotify and OnReport answer 9 for the same check.
    return 9;
  }
  int32_t OnNotify(uint32_t a, uint32_t b, uint32_t c) override {
    notified = {a, b, c};
    return 9;
  }
  int32_t OnReport(uint32_t a, uint32_t b, uint32_t c) override {
    reported = {a, b, c};
    return 9;
  }

  std::vector<uint32_t> counts;
  int flushes = 0;
  std::vector<uint32_t> notified;
  std::vector<uint32_t> reported;

 private:
  int32_t writeResult_;
};

TEST(StageFramework, OpenTwiceIsRefusedAndCloseAlwaysSucceeds) {
  RecordingSink sink;
  EXPECT_EQ(sink.GetState(), kStageClosed);
  EXPECT_EQ(sink.Close(), kStageOk);
  EXPECT_EQ(sink.Open(), kStageOk);
  EXPECT_EQ(sink.Open(), kStageWrongState);
  EXPECT_EQ(sink.GetState(), kStageOpen);
  EXPECT_EQ(sink.Close(), kStageOk);
  EXPECT_EQ(sink.GetState(), kStageClosed);
  EXPECT_EQ(sink.SetState(kStageOpen), kStageOk);
  EXPECT_EQ(sink.Open(), kStageWrongState);
}

TEST(StageFramework, SinkPassesThreeValuesToItsHandlersAndAnswersZero) {
  RecordingSink sink;
  // Notify takes four values, but the handler gets only the first three; the 4 is dropped.
  EXPECT_EQ(sink.Notify(1, 2, 3, 4), 0);
  EXPECT_EQ(sink.notified, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(sink.Report(5, 6, 7), 0);
  EXPECT_EQ(sink.reported, (std::vector<uint32_t>{5, 6, 7}));
  EXPECT_EQ(sink.Flush(), 0);
  EXPECT_EQ(sink.flushes, 1);
}

TEST(StageFramework, ForwardingStagePassesEverythingOn) {
  RecordingSink sink(4);
  CForwardingStage<CSampleChunk> forward;
  forward.SetNext(&sink);
  CSampleChunk chunk;
  chunk.count = 17;
  // Neither stage has been opened, yet the write goes through, and the 4 is the sink's own answer
  // handed back.
  EXPECT_EQ(forward.Write(chunk), 4);
  EXPECT_EQ(forward.Notify(1, 2, 3, 4), 0);
  EXPECT_EQ(sink.counts, (std::vector<uint32_t>{17}));
  EXPECT_EQ(sink.notified, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(Splitter, FailingFirstOutputStopsTheWriteButNotTheFlush) {
  for (bool locked : {false, true}) {
    RecordingSink first(5);
    RecordingSink second;
    CSplitter splitter(locked);
    splitter.SetNext(&first);
    splitter.SetSecondOutput(&second);
    CSampleChunk chunk;
    chunk.count = 3;
    // The first output's nonzero answer ends the write at once, so 5 comes back and the second
    // output gets no chunk.
    EXPECT_EQ(splitter.Write(chunk), 5);
    EXPECT_TRUE(second.counts.empty());
    EXPECT_EQ(splitter.Flush(), 0);  // the second output's answer
    EXPECT_EQ(first.flushes, 1);
    EXPECT_EQ(second.flushes, 1);
    EXPECT_EQ(splitter.Report(1, 2, 3), 0);
    EXPECT_EQ(second.reported, (std::vector<uint32_t>{1, 2, 3}));
  }
}

TEST(Splitter, WritesBothOutputsInOrder) {
  RecordingSink first;
  RecordingSink second(6);
  CSplitter splitter;
  splitter.SetNext(&first);
  splitter.SetSecondOutput(&second);
  CSampleChunk chunk;
  chunk.count = 8;
  // The first output answers 0, so the chunk goes on to the second, whose 6 becomes the result.
  EXPECT_EQ(splitter.Write(chunk), 6);
  EXPECT_EQ(first.counts, (std::vector<uint32_t>{8}));
  EXPECT_EQ(second.counts, (std::vector<uint32_t>{8}));
  EXPECT_EQ(splitter.Open(), kStageOk);
  EXPECT_EQ(first.GetState(), kStageClosed);  // the outputs are opened by their owner
}

TEST(AudioChunk, RateTableAndValidity) {
  CAudioChunk chunk;
  EXPECT_EQ(chunk.rateIndex, kNoSampleRate);
  EXPECT_FALSE(chunk.SetSampleRate(44000));
  EXPECT_EQ(chunk.rateIndex, kNoSampleRate);
  // The order matters: the resampler's filter rows are indexed the same way, with 44100 Hz at 7,
  // so moving a rate here means moving its row too.
  const uint32_t rates[] = {6000, 8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
  for (int32_t i = 0; i < 10; ++i) {
    EXPECT_TRUE(chunk.SetSampleRate(rates[i]));
    EXPECT_EQ(chunk.rateIndex, i);
  }
  EXPECT_FALSE(chunk.SetSampleRate(0));
  EXPECT_EQ(chunk.rateIndex, 9);

  chunk.bitsPerSample = 8;
  chunk.channels = 2;
  EXPECT_TRUE(chunk.IsValid());
  chunk.bitsPerSample = 24;
  EXPECT_FALSE(chunk.IsValid());
  chunk.bitsPerSample = 16;
  chunk.channels = 3;
  EXPECT_FALSE(chunk.IsValid());
  chunk.channels = 1;
  // Bits and channels are valid again at this point, so only the unset rate can make the chunk
  // invalid.
  chunk.rateIndex = kNoSampleRate;
  EXPECT_FALSE(chunk.IsValid());
}

TEST(StreamPosition, AdvanceKeepsTheFractionWithTheSignOfTheSeconds) {
  struct Case {
    CStreamPosition start;
    double amount;
    CStreamPosition expected;
  };
  // The time is seconds plus fraction, with the fraction smaller than 1 in size and never of the
  // opposite sign. 2.25 - 0.5 = 1.75 gives {1, 0.75}, and -2.25 + 0.5 = -1.75 gives {-1, -0.75}.
  // With 0 seconds the fraction alone carries the sign.
  const Case cases[] = {
      {{0, 0.0}, 0.25, {0, 0.25}},     {{0, 0.75}, 0.5, {1, 0.25}},  {{3, 0.25}, 2.5, {5, 0.75}},
      {{0, 0.25}, -0.5, {0, -0.25}},  // no whole second left: the fraction goes negative
      {{1, 0.25}, -0.5, {0, 0.75}},    {{2, 0.25}, -0.5, {1, 0.75}},  // borrows from the seconds
      {{-2, -0.25}, 0.5, {-1, -0.75}},                                // lends to the seconds
      {{0, -0.25}, -1.0, {-1, -0.25}},
  };
  for (const Case& c : cases) {
    CStreamPosition p = c.start;
    p.Advance(c.amount);
    EXPECT_EQ(p.seconds, c.expected.seconds) << c.start.seconds << " " << c.amount;
    EXPECT_DOUBLE_EQ(p.fraction, c.expected.fraction) << c.start.seconds << " " << c.amount;
  }
}

TEST(SubFingerprintCollector, AppendsWordsInOrderAndKeepsThemOnFlush) {
  // The collector appends to the caller's vector, so the 7 already in it has to stay in front.
  std::vector<uint32_t> words = {7};
  CSubFingerprintCollector collector(&words);
  CSubFingerprintRecord record;
  for (uint32_t w : {0xDEADBEEFu, 0u, 0x12345678u}) {
    record.subFingerprint = w;
    // The mask differs from the word in every bit, so collecting the wrong field would show.
    record.weakMask = ~w;
    EXPECT_EQ(collector.Write(record), 0);
  }
  EXPECT_EQ(collector.Flush(), 0);
  EXPECT_EQ(words, (std::vector<uint32_t>{7, 0xDEADBEEFu, 0u, 0x12345678u}));
}

}  // namespace
}  // namespace sonvik
