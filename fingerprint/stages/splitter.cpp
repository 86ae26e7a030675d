/*
 * Sends each operation to next_ and then to second_ from one lambda, which Guarded runs with or
 * without the token, so a locked splitter treats the pair as one unit.
 */
#include "fingerprint/stages/splitter.h"

#include <ace/Guard_T.h>

namespace sonvik {

template <typename Call>
int32_t CSplitter::Guarded(Call call) {
  if (!locked_) return call();
  // A failed acquisition still runs the calls; the guard then releases nothing.
  ACE_Guard<ACE_Token> guard(token_);
  return call();
}

int32_t CSplitter::Write(const CSampleChunk& record) {
  return Guarded([&] {
    const int32_t result = next_->Write(record);
    // A record the first output refuses does not reach the second, but one the second refuses has
    // already gone to the first.
    if (result != kStageOk) return result;
    return second_->Write(record);
  });
}

int32_t CSplitter::Flush() {
  return Guarded([&] {
    next_->Flush();
    return second_->Flush();
  });
}

int32_t CSplitter::Notify(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return Guarded([&] {
    next_->Notify(a, b, c, d);
    return second_->Notify(a, b, c, d);
  });
}

int32_t CSplitter::Report(uint32_t a, uint32_t b, uint32_t c) {
  return Guarded([&] {
    next_->Report(a, b, c);
    return second_->Report(a, b, c);
  });
}

}  // namespace sonvik
