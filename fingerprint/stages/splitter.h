#pragma once

#include <ace/Token.h>

#include <cstdint>

#include "fingerprint/stages/stage_templates.h"
#include "fingerprint/stages/stream_records.h"

namespace sonvik {

/// Hands every sample chunk to two stages: the next stage first, then the second output.
///
/// Neither output is owned. Open and Close concern the splitter only, not its outputs. A locked
/// splitter holds its recursive token across the two calls of each operation, so that two threads
/// writing into it do not interleave between the outputs; an unlocked one takes no lock.
class CSplitter : public CBasicStage<CSampleChunk, CSampleChunk> {
 public:
  explicit CSplitter(bool locked = false) : locked_(locked) {}

  /// Sets the stage that receives every record after the first output; may be null until the
  /// chain is opened.
  void SetSecondOutput(CProcessingStage<CSampleChunk>* second) { second_ = second; }

  /// Writes to the first output and, when that returned 0, to the second; returns the last result.
  int32_t Write(const CSampleChunk& record) override;
  /// Flush, Notify and Report reach both outputs whatever the first returned, and return the
  /// second output's result.
  int32_t Flush() override;
  int32_t Notify(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override;
  int32_t Report(uint32_t a, uint32_t b, uint32_t c) override;

 private:
  template <typename Call>
  int32_t Guarded(Call call);

  ACE_Token token_;
  CProcessingStage<CSampleChunk>* second_ = nullptr;
  const bool locked_;
};

}  // namespace sonvik
