/*
 * Copies the stream id in and out whole while holding its lock.
 */
#include "server/stream_id_text.h"

#include <ace/Guard_T.h>

namespace sonvik {

std::string CStreamIdText::Get() const {
  // The return value is copied before the guard's destructor unlocks.
  ACE_Guard<ACE_Thread_Mutex> guard(lock_);
  return text_;
}

void CStreamIdText::Set(const std::string& text) {
  ACE_Guard<ACE_Thread_Mutex> guard(lock_);
  text_ = text;
}

}  // namespace sonvik
