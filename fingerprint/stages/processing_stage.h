#pragma once

#include <cstdint>

namespace sonvik {

/// Result of a stage operation that let the caller go on.
inline constexpr int32_t kStageOk = 0;
/// Result of a call whose arguments or record the stage refuses (an audio format outside the
/// table, a speed or configuration it cannot run with).
inline constexpr int32_t kStageBadArgument = 7;
/// Result of a call that could not obtain the memory it needed; the stage is left as it was.
inline constexpr int32_t kStageOutOfMemory = 10;
/// Result of an operation made in the wrong state: Open on a stage that is not closed, Process on
/// one that is not open, a setter on one that is not closed.
inline constexpr int32_t kStageWrongState = 20;

/// States of a stage, as GetState reports them.
inline constexpr int32_t kStageClosed = 0;
inline constexpr int32_t kStageOpen = 1;

/// Control interface of every stage: opens and closes it.
///
/// A chain is opened from its end back to its head, so that no stage writes into a closed one.
/// Stages that can be reached from several threads guard these calls with their own lock; the
/// basic implementation takes none.
class CStageControl {
 public:
  virtual ~CStageControl() = default;

  /// Moves a closed stage to open and returns 0; returns kStageWrongState, changing nothing, when
  /// the stage is not closed.
  virtual int32_t Open() = 0;
  /// Moves the stage to closed from either state; always returns 0.
  virtual int32_t Close() = 0;
  /// kStageClosed or kStageOpen.
  virtual int32_t GetState() = 0;
  /// Stores `state` as it is and returns 0.
  virtual int32_t SetState(int32_t state) = 0;
};

/// Data interface of a stage that accepts records of type R.
///
/// Records are borrowed for the length of the call: a stage that needs the data later copies it.
/// A result other than 0 travels back up the chain unchanged and stops the feeding.
template <typename R>
class CProcessingStage {
 public:
  virtual ~CProcessingStage() = default;

  /// Hands one record to the stage. 0 lets the caller go on; any other value stops it.
  virtual int32_t Write(const R& record) = 0;
  /// End of the stream: the stage resets and passes the flush on.
  virtual int32_t Flush() = 0;
  /// Carry values along the chain for stages that want them; every stage of the system passes them
  /// on unchanged or ignores them.
  virtual int32_t Notify(uint32_t a, uint32_t b, uint32_t c, uint32_t d) = 0;
  virtual int32_t Report(uint32_t a, uint32_t b, uint32_t c) = 0;
};

}  // namespace sonvik
