#pragma once

#include <ace/Token.h>

#include <array>
#include <cstdint>
#include <vector>

#include "fingerprint/stages/stage_templates.h"
#include "fingerprint/stages/stream_records.h"

namespace sonvik {

/// Second stage of the generator's chain: turns each audio chunk, in any rate of kSampleRates, 8 or
/// 16 bits, one or two channels, into one chunk of mono float samples at 5512.5 Hz.
///
/// The channels are summed to the scale of two 16-bit channels, the playing speed is optionally
/// changed by linear interpolation, and a 16-tap linear-phase low-pass filter for the input's rate
/// decimates. What a chunk leaves behind (filter history, read positions) carries into the next
/// chunk, so the output is one continuous stream until Flush or Close drop what has not yet made
/// an output sample. Output positions are those of the input sample at the read position, without
/// correcting for the filter's delay of 7.5 input samples.
///
/// Process, Flush, Open, Close and SetSpeed hold the stage's recursive token for their whole run,
/// so a chunk is converted and passed on as one unit; Notify, Report, GetState and SetState take
/// no lock. Working buffers grow with the largest chunk seen and are kept, so a stream of chunks
/// of bounded size allocates nothing after its first chunk.
class CResampler : public CFilterStage<CAudioChunk, CSampleChunk> {
 public:
  /// A closed stage playing at `speed` (1.0 leaves the speed unchanged); a speed that SetSpeed
  /// refuses leaves it at 1.0.
  explicit CResampler(float speed = 1.0f);

  /// Sets the playing speed, in whole thousandths (rounded half up). Returns kStageWrongState
  /// unless the stage is closed, and kStageBadArgument for a speed below 0.001, above a million or
  /// not a number; either failure keeps the old speed.
  int32_t SetSpeed(float speed);
  /// The speed in thousandths; 1000 leaves the speed unchanged.
  int32_t GetSpeed() const { return speed_; }

  int32_t Open() override;
  /// Resets and closes; returns 0.
  int32_t Close() override;
  /// Resets, then flushes the next stage and returns its result.
  int32_t Flush() override;

  /// Converts `in` and writes the result to the next stage; returns its result. Returns
  /// kStageWrongState unless open, kStageBadArgument for a chunk that is not IsValid, and
  /// kStageOutOfMemory when a working buffer cannot grow; these three write nothing and keep the
  /// carried state. The samples of `out` live in a buffer of the stage, valid during the Write.
  int32_t Process(const CAudioChunk& in, CSampleChunk& out) override;

 private:
  static constexpr int kHistory = 32;

  void Reset();
  bool Reserve(uint32_t frames, uint32_t rateIndex);
  void Mix(const CAudioChunk& in, float* mixed) const;
  uint32_t ChangeSpeed(const float* x, uint32_t n, float* out);
  uint32_t Decimate(float* x, uint32_t n, uint32_t rateIndex, float* out);

  float speedFactor_ = 1.0f;
  int32_t speed_ = 1000;
  float lastSample_ = 0.0f;
  int32_t speedPosition_ = 0;
  int32_t speedFraction_ = 0;
  std::array<float, kHistory> history_{};
  int32_t decimatorPosition_ = 0;
  int32_t decimatorPhase_ = 0;
  int32_t decimatorStep_ = 0;
  ACE_Token token_;

  // Working buffers; the first two keep kHistory places in front of their samples.
  std::vector<float> mixed_;
  std::vector<float> respeeded_;
  std::vector<float> decimated_;
};

}  // namespace sonvik
