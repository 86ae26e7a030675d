#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>

namespace sonvik {

class CFingerprintSubSampler;
class CUncompressedFingerprint;

/// The song length written to SongLength: (n - 1) x hop + 2 x (half frame + hop) of the 3-second
/// configuration, n the number of whole sub-fingerprints in `threeSecondBytes` bytes, formed in
/// double and rounded once to float. 100 sub-fingerprints give 1.54413 s. An empty stream gives 0.
float SongLengthSeconds(uint32_t threeSecondBytes);

/// The value written to TimeEntered: `now` in local time as "2024-03-05 07:08:09" (the year
/// without padding, every other field two digits).
std::string TimeEnteredText(std::time_t now);

/// Sub-sample rates that the data rows take: 1 keeps every sub-fingerprint, 4 every fourth.
inline constexpr int32_t kFullSubSampleRate = 1;
inline constexpr int32_t kQuarterSubSampleRate = 4;
inline bool IsValidSubSampleRate(int32_t rate) {
  return rate == kFullSubSampleRate || rate == kQuarterSubSampleRate;
}

/// The four data columns of a song: each stream sub-sampled and raw. At rate 1 a sub-sampled
/// column is its raw stream itself (the same bytes), at rate 4 the sub-sampler's words 0, 4, 8, ...
/// The spans point into the fingerprint or the sub-sampler, which must outlive them.
struct SongDataColumns {
  std::span<const uint8_t> threeSecondSubSampled;
  std::span<const uint8_t> threeSecondRaw;
  std::span<const uint8_t> sixSecondSubSampled;
  std::span<const uint8_t> sixSecondRaw;
};

/// Fills `columns` from `fingerprint` at `subSampleRate` (1 or 4), sub-sampling through
/// `subSampler`. False when the sub-sampler cannot have its memory.
bool MakeSongDataColumns(const CUncompressedFingerprint& fingerprint, int32_t subSampleRate,
                         CFingerprintSubSampler& subSampler, SongDataColumns& columns);

}  // namespace sonvik
