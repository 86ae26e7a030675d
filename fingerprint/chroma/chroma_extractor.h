#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fingerprint/stages/spectrum_listener.h"

namespace NEWMAT {
class Matrix;
class ColumnVector;
}  // namespace NEWMAT

namespace sonvik {

class CChromaFilterBank;

// Results of the extractor's compute operations and of Status.
inline constexpr int32_t kChromaOk = 0;
/// Memory ran out: a spectrum was lost, or a result could not be computed.
inline constexpr int32_t kChromaNoMemory = 10;

/// Turns the power spectra of a fingerprinter into chroma: one column of 36 values per sixteenth
/// spectrum, the spectral magnitude per third of a semitone folded over all octaves; then, on
/// request, a tuning estimate scored over overlapping segments of columns and 12 pitch-class
/// frames quantised to 16 bits.
///
/// Install it as the spectrum listener of the fingerprinter with the 2048-sample frames. It is
/// never reset: columns accumulate across the fingerprinter's flushes for the extractor's life,
/// and every compute call works on all columns received so far.
///
/// Threads: CountFrame and AddSpectrum run on the thread that writes audio; the compute calls and
/// the readers run on that same thread between writes. Extractors on different threads share only
/// the read-only filter bank and the newmat lock (newmat_lock.h), so they need no lock from
/// their callers. No operation but the constructor throws.
class CChromaExtractor final : public CSpectrumListener {
 public:
  static constexpr uint32_t kRows = 36;               ///< thirds of a semitone per octave
  static constexpr uint32_t kBins = 12;               ///< pitch classes per output frame
  static constexpr uint32_t kSamplesPerFrame = 1024;  ///< 5512.5 Hz samples per chroma frame
  static constexpr uint32_t kSpectrumStep = 16;       ///< one spectrum in 16 becomes a column
  static constexpr uint32_t kSegmentLength = 100;     ///< columns per scored segment
  static constexpr uint32_t kSegmentHop = 50;         ///< columns between segment starts
  static constexpr uint32_t kCandidateCount = 61;     ///< tuning candidates 0.00, 0.05, ..., 3.00

  /// A new extractor for spectra of `frameSize` samples of audio at `sampleRate` Hz, or null when
  /// memory cannot be had. The filter bank for one pair of arguments is built once per process
  /// and shared, so that all but the first extractor are cheap to make.
  static std::unique_ptr<CChromaExtractor> Create(float sampleRate, uint32_t frameSize) noexcept;

  /// As Create, but throws std::bad_alloc when memory cannot be had.
  CChromaExtractor(float sampleRate, uint32_t frameSize);
  ~CChromaExtractor() override;

  CChromaExtractor(const CChromaExtractor&) = delete;
  CChromaExtractor& operator=(const CChromaExtractor&) = delete;

  /// Counts a frame; the fingerprinter calls it for every frame, before AddSpectrum.
  void CountFrame() override;
  /// `power` holds frameSize / 2 + 1 values. Only frames 1, 17, 33, ... (counting from 1) are
  /// used: each becomes one column, the filter bank times the magnitude spectrum. When memory runs
  /// out the column is lost and Status turns to kChromaNoMemory for good.
  void AddSpectrum(const float* power) override;

  /// kChromaOk, or kChromaNoMemory once a spectrum has been lost for want of memory; every compute
  /// call then reports kChromaNoMemory too, so that a later step cannot hide the loss.
  int32_t Status() const noexcept { return lostSpectrum_ ? kChromaNoMemory : kChromaOk; }

  /// Scores all columns received so far: FrameCount, SegmentCount, Scores and Tuning. Needs at
  /// least one column. Replaces the scores of an earlier call, invalidating their pointer.
  /// kChromaNoMemory leaves the earlier results as they were.
  int32_t ComputeSegmentScores() noexcept;
  /// The pitch-class frames (Data) of all FrameCount columns, grouped by the Tuning of the
  /// preceding ComputeSegmentScores. Replaces the frames of an earlier call, invalidating their
  /// pointer. kChromaNoMemory leaves the earlier frames as they were.
  int32_t ComputeChroma() noexcept;

  uint32_t Bins() const noexcept { return kBins; }
  uint32_t SamplesPerFrame() const noexcept { return kSamplesPerFrame; }
  /// Columns received so far; 0 until the first used spectrum.
  uint32_t ColumnCount() const noexcept { return columnsTaken_; }
  /// The 36 values of column `index` (below ColumnCount), row 1 first; valid until the next
  /// AddSpectrum.
  const double* Column(uint32_t index) const noexcept;

  /// Columns that the last ComputeSegmentScores saw (K).
  uint32_t FrameCount() const noexcept { return frameCount_; }
  /// Segments that the last ComputeSegmentScores scored (S).
  uint32_t SegmentCount() const noexcept { return segmentCount_; }
  /// S scores, or null before the first ComputeSegmentScores.
  const float* Scores() const noexcept { return scores_.empty() ? nullptr : scores_.data(); }
  /// The mean of the scores, in thirds of a semitone, 0 to 3.
  float Tuning() const noexcept { return tuning_; }
  /// kBins x FrameCount values, all frames of pitch class 1 first, or null before the first
  /// ComputeChroma.
  const uint16_t* Data() const noexcept { return data_.empty() ? nullptr : data_.data(); }

  // The matrix steps behind the compute calls, open to tests. Each newmat object must be made,
  // used and destroyed under LockNewmat (newmat_lock.h), so the caller holds it; these throw
  // std::bad_alloc or a newmat exception when memory runs out.

  /// The candidate offset with most votes among the peaks of the segment's columns (36 rows).
  static float ScoreSegment(const NEWMAT::Matrix& segment);
  /// The offsets within their semitone of the column's peaks, sorted in descending order, the
  /// number of peaks in the last (36th) element.
  static NEWMAT::ColumnVector FindPeakOffsets(const NEWMAT::ColumnVector& column);
  /// The 12 pitch classes of 36-row columns, each the sum of three neighbouring rows chosen by the
  /// tuning: class 1 sums rows 36, 1 and 2 for a tuning below 1, rows 1 to 3 from 1 to 2, rows 2
  /// to 4 above 2 up to 3, and the others follow three rows apart; any other tuning gives zeros.
  /// Output row 1 holds class 6, whose middle rows 16 to 18 lie about 65.4 Hz (C) and its
  /// octaves, so the rows run C, C sharp, ..., B.
  static NEWMAT::Matrix GroupPitchClasses(const NEWMAT::Matrix& columns, float tuning);
  /// A copy of `m` with each column (mode 1) or row (mode 2) divided by its sum when that sum,
  /// taken as f32, exceeds 1e-6; any other mode gives an unchanged copy.
  static NEWMAT::Matrix NormalizeMatrix(const NEWMAT::Matrix& m, int32_t mode);
  /// The index m (0 to 60) of the candidate 0.05 m nearest to `offset`; between two equally near
  /// candidates the higher. An offset that is not a number counts as 0. Needs no lock.
  static uint32_t NearestCandidate(double offset) noexcept;

 private:
  /// Columns first to first + count - 1 as a 36-row matrix; the caller holds LockNewmat.
  NEWMAT::Matrix ColumnsAsMatrix(uint32_t first, uint32_t count) const;

  uint32_t frameCounter_ = 0;
  uint32_t columnsTaken_ = 0;
  uint32_t frameCount_ = 0;
  uint32_t segmentCount_ = 0;
  std::vector<float> scores_;
  float tuning_ = 0.0f;
  bool lostSpectrum_ = false;
  std::shared_ptr<const CChromaFilterBank> bank_;
  /// The columns, kRows values each, one after another. Appending copies only what the vector's
  /// growth copies, never the whole history per column.
  std::vector<double> columns_;
  std::vector<uint16_t> data_;
};

}  // namespace sonvik
