#pragma once

#include <cstdint>
#include <vector>

#include "fingerprint/stages/stage_templates.h"
#include "fingerprint/stages/stream_records.h"

namespace sonvik {

/// End of a fingerprinter's chain: appends the word of every sub-fingerprint that reaches it to a
/// vector of the caller; the weak-bit masks are not kept.
///
/// The vector is not owned and must outlive the collector; the collector never empties it.
/// Runs on the thread that writes into its fingerprinter, under that fingerprinter's lock.
class CSubFingerprintCollector : public CSinkStage<CSubFingerprintRecord> {
 public:
  explicit CSubFingerprintCollector(std::vector<uint32_t>* target) : target_(target) {}

  /// Appends the record's word and returns 0; returns kStageOutOfMemory, appending nothing, when
  /// the vector cannot grow.
  int32_t OnWrite(const CSubFingerprintRecord& record) override;

 private:
  std::vector<uint32_t>* target_;
};

}  // namespace sonvik
