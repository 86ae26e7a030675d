#pragma once

namespace sonvik {

/// Receives the power spectrum of every frame a fingerprinter transforms.
///
/// Both calls run on the thread that writes audio into the fingerprinter, under the
/// fingerprinter's lock; the fingerprinter does not own its listener.
class CSpectrumListener {
 public:
  virtual ~CSpectrumListener() = default;

  /// `power` holds the frame size / 2 + 1 values of one frame's power spectrum, bin 0 first; it is
  /// valid only during the call.
  virtual void AddSpectrum(const float* power) = 0;
  /// Announces a frame; called for every frame, just before its AddSpectrum.
  virtual void CountFrame() = 0;
};

}  // namespace sonvik
