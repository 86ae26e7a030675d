#pragma once

#include <ace/Token.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "fingerprint/stages/fft.h"
#include "fingerprint/stages/spectrum_listener.h"
#include "fingerprint/stages/stage_templates.h"
#include "fingerprint/stages/stream_position.h"
#include "fingerprint/stages/stream_records.h"

namespace sonvik {

/// Random-word generators for silent frames.
inline constexpr uint8_t kRandomXorTable = 0;      ///< a shift register over a table of 32 words
inline constexpr uint8_t kRandomCongruential = 1;  ///< any non-zero mode; the one in use

/// Bits of a sub-fingerprint.
inline constexpr int kSubFingerprintBits = 32;

/// Turns the 5512.5 Hz sample stream into 32-bit sub-fingerprints: one per hop once the first full
/// frame of a stream has been seen.
///
/// Every hop the last N samples are windowed, transformed and squared into a power spectrum, which
/// goes to the spectrum listener when one is set. With the stage enabled, the subclass derives 32
/// differences from it; the sub-fingerprint has bit 31-k set when difference k is positive, or is
/// a random word when the frame's energy between 200 and 2100 Hz is below the silence threshold,
/// and comes with a mask of the weak-bit-count bits whose differences are smallest in magnitude.
/// The first frame after a reset is computed but not emitted, so S >= N samples of one stream give
/// (S - N) / H records, H the hop.
///
/// The random words are seeded from the clock at construction, so silence never repeats from one
/// run to the next.
///
/// Threads: Open, Init, SetWeakBitCount, Process (and so Write), Flush and Close hold the stage's
/// recursive token; Process holds it while it calls the listener and the next stage. The owner
/// reads the counters and sets the enabled flag from the thread that writes, without a lock.
class CFingerprinter : public CFilterStage<CSampleChunk, CSubFingerprintRecord> {
 public:
  ~CFingerprinter() override;

  /// Feeds `in` and writes one record into `out`, and on to the next stage, for every completed
  /// frame. Returns kStageWrongState, consuming nothing, unless the stage is open and initialised;
  /// else 0, or the first non-zero result of the next stage, which drops the rest of the chunk.
  int32_t Process(const CSampleChunk& in, CSubFingerprintRecord& out) override;
  /// Starts a new stream: the next N samples form a first frame that is not emitted, and both
  /// counters restart from 0. The ring's contents stay.
  virtual void Reset();
  /// Fills the 32 differences of the current frame from its power spectrum.
  virtual void ComputeDifferences() = 0;
  /// Sets the stage up for entry `configuration` of fingerprintConfigurations and resets it.
  /// Returns kStageWrongState unless closed and kStageBadArgument for an entry without frames, both
  /// changing nothing; kStageOutOfMemory when the buffers or the transform cannot be made, leaving
  /// the stage uninitialised (Process then refuses).
  virtual int32_t Init(uint32_t configuration);

  int32_t Open() override;
  int32_t Close() override = 0;
  int32_t Flush() override = 0;

  /// Sets the receiver of every power spectrum (not owned; null for none). Takes no lock: call it
  /// before opening the stage.
  void SetSpectrumListener(CSpectrumListener* listener) { listener_ = listener; }
  /// Stores the number of bits marked weak per frame; kStageWrongState unless closed. Counts below
  /// 0 mark none and counts above 32 mark all.
  int32_t SetWeakBitCount(int32_t count);

  /// When disabled, frames are still transformed and shown to the listener, but no sub-fingerprint
  /// is computed or emitted. Enabled after construction.
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsEnabled() const { return enabled_; }
  /// Records written since the last reset, and those among them that carried a random word.
  double GetFramesEmitted() const { return framesEmitted_; }
  double GetSilentFrames() const { return silentFrames_; }

  uint32_t GetConfiguration() const { return configuration_; }
  /// N, or 0 while the stage is not initialised.
  int32_t GetFrameSize() const { return frameSize_; }
  int32_t GetHop() const { return hop_; }

 protected:
  /// Seeds the random generators from the clock; allocates nothing. The subclass calls Init.
  CFingerprinter(uint32_t configuration, int32_t weakBitCount, uint8_t randomMode);

  /// The power spectrum of the current frame, N/2 + 1 values.
  const float* GetPower() const { return power_.data(); }
  std::array<float, kSubFingerprintBits>& GetDifferences() { return differences_; }
  ACE_Token& GetLock() { return lock_; }
  /// Tells the stage which bins ComputeDifferences reads, [first, end); without a listener only
  /// these and the bins of the silence test are computed. All bins until called.
  void SetBinsUsed(int32_t first, int32_t end);

 private:
  void Feed(const float* samples, uint32_t count);
  int32_t ProcessFrame(const CStreamPosition& end, double step, CSubFingerprintRecord& out);
  bool IsSilent() const;
  uint32_t NextRandomWord();
  void ReleaseBuffers();

  uint32_t configuration_ = 0;
  int32_t hop_ = 0;
  int32_t needed_ = 0;
  std::vector<float> ring_;
  int32_t ringIndex_ = 0;
  std::vector<float> frame_;
  std::vector<float> window_;
  std::unique_ptr<CFft> fft_;
  uint32_t subFingerprint_ = 0;
  uint32_t weakMask_ = 0;
  int32_t weakBitCount_;
  bool firstFrameDone_ = false;
  uint32_t randomKey_ = 0;
  uint32_t randomState_ = 0;
  float threshold_ = 32.0f;
  uint8_t randomMode_;
  uint32_t tableIndex_ = 0;
  std::array<uint32_t, 32> xorTable_;
  double framesEmitted_ = 0.0;
  double silentFrames_ = 0.0;
  CSpectrumListener* listener_ = nullptr;
  int32_t frameSize_ = 0;
  std::vector<float> power_;
  // Bins of the silence test, and the bins of the power spectrum computed without a listener.
  int32_t silenceFirst_ = 0;
  int32_t silenceEnd_ = 0;
  int32_t powerFirst_ = 0;
  int32_t powerEnd_ = 0;
  std::array<float, kSubFingerprintBits> differences_{};
  ACE_Token lock_;
  bool enabled_ = true;
};

}  // namespace sonvik
