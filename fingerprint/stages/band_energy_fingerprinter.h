#pragma once

#include <array>
#include <cstdint>

#include "fingerprint/stages/band_layout.h"
#include "fingerprint/stages/fingerprinter.h"

namespace sonvik {

/// The fingerprinter in use, over the bands of CBandLayout. Difference k compares the energy of
/// bands 2k..2k+2 with that of bands 2k+3..2k+5 and takes the change of that comparison since
/// the previous frame.
class CBandEnergyFingerprinter : public CFingerprinter {
 public:
  /// Sets up entry `configuration` of fingerprintConfigurations; see CreateFingerprinter for how a
  /// failure shows.
  CBandEnergyFingerprinter(uint32_t configuration, int32_t weakBitCount, uint8_t randomMode);
  ~CBandEnergyFingerprinter() override;

  /// Resets the stream, then sets the stage up as CFingerprinter::Init does (which refuses unless
  /// closed) and lays out the bands for the new frame size.
  int32_t Init(uint32_t configuration) override;
  /// The base reset, and the previous frame's comparisons back to 0.
  void Reset() override;
  /// Resets, then flushes the next stage; returns 0 whatever that returned. Samples fed since the
  /// last frame are dropped.
  int32_t Flush() override;
  /// Resets and closes; returns 0.
  int32_t Close() override;
  void ComputeDifferences() override;

  /// Band b covers sub-bins GetBandStarts()[b] up to GetBandStarts()[b+1].
  const std::array<int32_t, CBandLayout::kEdges>& GetBandStarts() const {
    return layout_.GetStarts();
  }

 private:
  CBandLayout layout_;
  std::array<float, kSubFingerprintBits> previousSums_{};
};

/// Makes a band-energy fingerprinter for entry `configuration` (3 or 6) of
/// fingerprintConfigurations, closed, enabled and without a listener. Returns null when memory
/// cannot be had or the entry has no frames. The caller owns the result and frees it with
/// DestroyFingerprinter.
CFingerprinter* CreateFingerprinter(uint32_t configuration, int32_t weakBitCount,
                                    uint8_t randomMode);
/// Deletes *holder (when holder is not null) and sets it to null.
void DestroyFingerprinter(CFingerprinter** holder);

}  // namespace sonvik
