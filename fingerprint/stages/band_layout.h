#pragma once

#include <array>
#include <cstdint>

#include "fingerprint/records/fingerprint_parameters.h"

namespace sonvik {

/// The 70 bands of the band-energy fingerprinter, spaced logarithmically from 200 Hz to 2100 Hz
/// on a grid of four sub-bins per FFT bin, and the sum of the power in each.
///
/// Sub-bin i lies at i x 5512.5 / (4 N) Hz and takes the power of the bin nearest to it, bin
/// (i + 2) / 4, so a band weighs each bin by how many of its sub-bins fall inside the band.
class CBandLayout {
 public:
  static constexpr int kBands = 70;
  static constexpr int kEdges = kBands + 1;
  /// Bands 0 to 67 enter the 32 differences (difference k spans bands 2k to 2k+5); Sum computes
  /// only these.
  static constexpr int kBandsSummed = 68;

  /// Lays the bands out for frames of `frameSize` samples.
  void Build(int32_t frameSize);

  /// Band b covers sub-bins GetStarts()[b] up to, not including, GetStarts()[b+1].
  const std::array<int32_t, kEdges>& GetStarts() const { return starts_; }
  /// The bins that Sum reads: [GetFirstBin(), GetEndBin()).
  int32_t GetFirstBin() const { return firstBin_; }
  int32_t GetEndBin() const { return endBin_; }

  /// energy[b] = the sum, accumulated in float from 0 in the order of the sub-bins, of the power
  /// of every sub-bin of band b, for b < kBandsSummed.
  void Sum(const float* power, float* energy) const;

 private:
  // Four bands side by side, one per vector lane. Block t of a lane is the four sub-bins of bin
  // (its first bin + t), all of which take that bin's power.
  static constexpr int kLanes = 4;
  static constexpr int kGroups = kBandsSummed / kLanes;
  struct Group {
    std::array<int32_t, kLanes> firstBin{};  // bin of the band's first sub-bin
    std::array<int32_t, kLanes> offset{};    // sub-bins of that bin before the band starts
    std::array<int32_t, kLanes> length{};    // sub-bins of the band
    int32_t fullEnd = 0;  // blocks 1 up to fullEnd lie wholly inside every band of the group
    int32_t blocks = 0;   // blocks until the last band of the group ends
  };

  // Each band is one chain of additions, so the groups are shared out among streams of work that
  // run side by side, each summing its groups one after another, so that the chains of different
  // groups overlap. The longest groups go first to the least loaded stream, so that no stream
  // waits long on another. A step of a stream adds four blocks of one group.
  static constexpr int kStreams = 4;
  struct Step {
    int16_t group = -1;  // -1: the stream has finished
    uint8_t quad = 0;    // the step adds blocks 4 quad to 4 quad + 3
    uint8_t last = 0;    // 1: the group's sums are complete after this step
  };
  // Steps of all groups together. A group's longest band is no longer than the group's span, and
  // the spans of all groups together are at most the 2 N sub-bins; each group rounds up to whole
  // blocks and whole quads.
  static constexpr int kMaxSteps = (2 * kLargestFrameSize + 4 * kGroups) / 16 + 2 * kGroups + 2;

  void Schedule();

  std::array<int32_t, kEdges> starts_{};
  std::array<Group, kGroups> groups_{};
  std::array<std::array<Step, kStreams>, kMaxSteps> schedule_{};
  int32_t steps_ = 0;
  int32_t firstBin_ = 0;
  int32_t endBin_ = 0;
};

}  // namespace sonvik
