#pragma once

#include "runtime/streams/communication_status.h"
#include "runtime/streams/memory_writer.h"

class ACE_SOCK_Stream;
class ACE_Time_Value;

namespace sonvik {

/// Collects the fields of one message (as `CMemoryWriter`) and sends them in one piece at `Flush`.
/// The stream is not owned and must outlive the writer.
///
/// The status is sticky for the life of the object; only a flush with nothing buffered sets it back
/// to success. One writer and one reader may work on the same socket from two threads; the writer
/// itself is used by one thread at a time.
class CSocketWriter : public CMemoryWriter {
 public:
  explicit CSocketWriter(ACE_SOCK_Stream* stream) : stream_(stream) {}

  /// Sends the buffered bytes, waiting at most `timeout` (null: without limit) each time the socket
  /// is not ready. Returns the status: success, with the buffer emptied; kCommunicationTimeout,
  /// kCommunicationSocketError (also for a short send) or kCommunicationEndOfStream, with the bytes
  /// still buffered. With nothing buffered it sends nothing, sets success and returns it. A writer
  /// that has already failed sends nothing and returns its status, so that the rest of a message
  /// that could not be written whole never goes out.
  CommunicationStatus Flush(const ACE_Time_Value* timeout);

 private:
  ACE_SOCK_Stream* stream_;
};

}  // namespace sonvik
