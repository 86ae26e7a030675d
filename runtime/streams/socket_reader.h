#pragma once

#include <cstdint>

#include "runtime/streams/field_reader.h"

class ACE_SOCK_Stream;
class ACE_Time_Value;

namespace sonvik {

/// Reads each field straight from the socket as it is asked for: no buffer, no read-ahead, so the
/// socket is left exactly behind the last field read. The stream is not owned and must outlive the
/// reader.
///
/// Statuses: kCommunicationEndOfStream when the peer closed, kCommunicationTimeout when a time-out
/// is set and expired, kCommunicationSocketError otherwise, kCommunicationMalformedData as
/// `CBinaryReader` says. Sticky for the life of the object. Used by one thread at a time.
class CSocketReader : public CFieldReader {
 public:
  explicit CSocketReader(ACE_SOCK_Stream* stream) : stream_(stream) {}

  /// Every later read waits at most `*timeout` each time the socket is not ready; null waits
  /// without limit. The pointer is kept, not the value: the caller keeps it alive while reading.
  void SetTimeout(const ACE_Time_Value* timeout) { timeout_ = timeout; }

  /// Bytes that the receives moved since the last reset, those of a receive that failed included.
  uint32_t GetBytesRead() const { return bytesRead_; }
  void ResetBytesRead() { bytesRead_ = 0; }

 protected:
  CommunicationStatus ReceiveField(void* destination, size_t size) override;

 private:
  ACE_SOCK_Stream* stream_;
  const ACE_Time_Value* timeout_ = nullptr;
  uint32_t bytesRead_ = 0;
};

}  // namespace sonvik
