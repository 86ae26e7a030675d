#pragma once

#include <cstdint>

#include "fingerprint/stages/processing_stage.h"

namespace sonvik {

/// A stage with a state word and one next stage: implements the control interface and leaves the
/// data operations to the stage.
///
/// Stages do not own each other: whoever builds a chain owns every stage of it and sets each next
/// pointer before opening. Write does not check the state; stages that must be open check it
/// themselves.
template <typename In, typename Out>
class CBasicStage : public CProcessingStage<In>, public CStageControl {
 public:
  CBasicStage() = default;
  CBasicStage(const CBasicStage&) = delete;
  CBasicStage& operator=(const CBasicStage&) = delete;

  int32_t Open() override {
    if (state_ != kStageClosed) return kStageWrongState;
    state_ = kStageOpen;
    return kStageOk;
  }
  int32_t Close() override {
    state_ = kStageClosed;
    return kStageOk;
  }
  int32_t GetState() override { return state_; }
  int32_t SetState(int32_t state) override {
    state_ = state;
    return kStageOk;
  }

  /// Sets the stage that receives this one's output; not owned, may be null.
  void SetNext(CProcessingStage<Out>* next) { next_ = next; }
  CProcessingStage<Out>* GetNext() const { return next_; }

 protected:
  int32_t state_ = kStageClosed;
  CProcessingStage<Out>* next_ = nullptr;
};

/// Passes every operation to the next stage and returns its result.
template <typename R>
class CForwardingStage : public CBasicStage<R, R> {
 public:
  int32_t Write(const R& record) override { return this->next_->Write(record); }
  int32_t Flush() override { return this->next_->Flush(); }
  int32_t Notify(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override {
    return this->next_->Notify(a, b, c, d);
  }
  int32_t Report(uint32_t a, uint32_t b, uint32_t c) override {
    return this->next_->Report(a, b, c);
  }
};

/// Turns each In into Out records through Process, which writes them to the next stage. The stage
/// owns one output record that Process fills, so nothing is allocated per record.
template <typename In, typename Out>
class CFilterStage : public CBasicStage<In, Out> {
 public:
  int32_t Write(const In& record) override { return Process(record, output_); }
  int32_t Flush() override { return this->next_->Flush(); }
  int32_t Notify(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override {
    return this->next_->Notify(a, b, c, d);
  }
  int32_t Report(uint32_t a, uint32_t b, uint32_t c) override {
    return this->next_->Report(a, b, c);
  }

  /// Converts `in` into `out` and writes it onward; returns the first non-zero result. The default
  /// does nothing.
  virtual int32_t Process(const In& /*in*/, Out& /*out*/) { return kStageOk; }

 protected:
  Out output_{};
};

/// The end of a chain: hands each operation to a handler of the stage. Its next pointer stays
/// unused.
template <typename R>
class CSinkStage : public CBasicStage<R, R> {
 public:
  int32_t Write(const R& record) override { return OnWrite(record); }
  /// Flush, Notify and Report call their handler and return 0 whatever it returned.
  int32_t Flush() override {
    OnFlush();
    return kStageOk;
  }
  int32_t Notify(uint32_t a, uint32_t b, uint32_t c, uint32_t /*d*/) override {
    OnNotify(a, b, c);
    return kStageOk;
  }
  int32_t Report(uint32_t a, uint32_t b, uint32_t c) override {
    OnReport(a, b, c);
    return kStageOk;
  }

  virtual int32_t OnWrite(const R& record) = 0;
  /// The handlers below do nothing by default.
  virtual int32_t OnFlush() { return kStageOk; }
  virtual int32_t OnNotify(uint32_t /*a*/, uint32_t /*b*/, uint32_t /*c*/) { return kStageOk; }
  virtual int32_t OnReport(uint32_t /*a*/, uint32_t /*b*/, uint32_t /*c*/) { return kStageOk; }
};

}  // namespace sonvik
