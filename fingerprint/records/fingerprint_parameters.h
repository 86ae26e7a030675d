#pragma once

#include <array>
#include <cstdint>

namespace sonvik {

/// Frame size and hop of one fingerprinter, with the timing that follows from them. Samples are of
/// the 5512.5 Hz stream behind the resampler.
struct FingerprintConfiguration {
  uint32_t frameSize = 0;   ///< samples per analysis frame
  uint32_t hop = 0;         ///< samples between the starts of two frames; one sub-fingerprint each
  float hopSeconds = 0.0f;  ///< hop / 5512.5
  /// (frameSize / 2 + hop) / 5512.5: the stream time of the first sub-fingerprint, the centre of
  /// the first frame that yields one.
  float firstTime = 0.0f;
};

namespace fingerprint_parameters_detail {
constexpr FingerprintConfiguration MakeConfiguration(uint32_t frameSize, uint32_t hop) {
  // Each quotient is formed in double and rounded once to float.
  return {frameSize, hop, static_cast<float>(hop / 5512.5),
          static_cast<float>((frameSize / 2 + hop) / 5512.5)};
}
}  // namespace fingerprint_parameters_detail

/// Index of the three-second stream's fingerprinter, and of the six-second one. The index is the
/// block length in seconds that the stream is cut into.
inline constexpr uint32_t kThreeSecondConfiguration = 3;
inline constexpr uint32_t kSixSecondConfiguration = 6;

/// The fingerprinters' configurations, indexed by block length in seconds. Only entries 3 and 6 are
/// in use; the others are all zero.
inline constexpr std::array<FingerprintConfiguration, 7> fingerprintConfigurations = {
    FingerprintConfiguration{},
    FingerprintConfiguration{},
    FingerprintConfiguration{},
    fingerprint_parameters_detail::MakeConfiguration(2048, 64),
    FingerprintConfiguration{},
    FingerprintConfiguration{},
    fingerprint_parameters_detail::MakeConfiguration(4096, 128),
};

/// The largest frame size in the table, for buffers that serve every configuration.
inline constexpr uint32_t kLargestFrameSize = [] {
  uint32_t largest = 0;
  for (const FingerprintConfiguration& entry : fingerprintConfigurations) {
    largest = entry.frameSize > largest ? entry.frameSize : largest;
  }
  return largest;
}();

/// The entry for `index`, or an all-zero entry for an index beyond the table.
constexpr FingerprintConfiguration GetFingerprintConfiguration(uint32_t index) {
  return index < fingerprintConfigurations.size() ? fingerprintConfigurations[index]
                                                  : FingerprintConfiguration{};
}

}  // namespace sonvik
