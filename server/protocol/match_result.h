#pragma once

#include <string>

#include "runtime/streams/serializable.h"
#include "runtime/time/time_of_day.h"
#include "storage/blocks/song_id.h"

namespace sonvik {

/// One identification match as the server reports it: the song, where in the song the match lies,
/// how well it matches (as the server rates it) and, when `hasMetaData` is set, three texts about
/// the song. A plain value that owns its texts and copies deeply; one object is used by one thread
/// at a time.
///
/// On the wire: Float offset, Float score, the song id as UInt32 low half then UInt32 high half
/// (a plain little-endian 64-bit number, not the UInt64 field form), Bool `hasMetaData`, then the
/// three Strings only when it is true: 20 bytes without metadata.
class CMatchResult : public CSerializable {
 public:
  /// Offsets and scores closer than this count as equal.
  static constexpr double kTolerance = 0.001;

  /// Song id all ones, offset 0, score 1, no texts.
  CMatchResult() = default;
  CMatchResult(const CSongID& song, float offsetSeconds, float matchScore)
      : songId(song), offset(offsetSeconds), score(matchScore) {}
  CMatchResult(const CSongID& song, float offsetSeconds, float matchScore, bool withMetaData)
      : songId(song), offset(offsetSeconds), score(matchScore), hasMetaData(withMetaData) {}
  /// With the three texts; `hasMetaData` is set.
  CMatchResult(const CSongID& song, float offsetSeconds, float matchScore, const std::string& text1,
               const std::string& text2, const std::string& text3)
      : songId(song),
        offset(offsetSeconds),
        score(matchScore),
        metaData1(text1),
        metaData2(text2),
        metaData3(text3),
        hasMetaData(true) {}
  CMatchResult(const CMatchResult&) = default;
  CMatchResult& operator=(const CMatchResult&) = default;
  ~CMatchResult() override = default;

  void Serialize(CBinaryWriter& writer) const override;
  /// Reads the texts only when the flag read is true; otherwise they keep their values.
  void Deserialize(CBinaryReader& reader) override;

  /// Offsets and scores within kTolerance, the same song id, the same three texts (compared
  /// whether or not `hasMetaData` is set) and the same flag.
  bool operator==(const CMatchResult& other) const;
  bool operator!=(const CMatchResult& other) const { return !(*this == other); }

  /// The offset as a time of day: 3725.5 s is 1 h 2 min 5 s 500 ms.
  CTimeOfDay GetOffsetTime() const;

  CSongID songId = kDefaultSongID;
  float offset = 0.0f;  ///< seconds into the song
  float score = 1.0f;
  std::string metaData1;
  std::string metaData2;
  std::string metaData3;
  bool hasMetaData = false;
};

// Orders results by score alone, for sorting.
inline bool MatchScoreGreater(const CMatchResult& a, const CMatchResult& b) {
  return a.score > b.score;
}
inline bool MatchScoreLess(const CMatchResult& a, const CMatchResult& b) {
  return a.score < b.score;
}
inline bool MatchScoreGreaterOrEqual(const CMatchResult& a, const CMatchResult& b) {
  return !MatchScoreLess(a, b);
}
inline bool MatchScoreLessOrEqual(const CMatchResult& a, const CMatchResult& b) {
  return !MatchScoreGreater(a, b);
}

}  // namespace sonvik
