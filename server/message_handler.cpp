#include "server/message_handler.h"

#include "runtime/log/log.h"
#include "runtime/net/connection.h"

namespace sonvik {

int CMessageHandler::HandleExt(CConnection* connection, const CMessageTag& tag,
                               const ACE_Time_Value* timeout) {
  if (next_ != nullptr) {
    return next_->HandleExt(connection, tag, timeout);
  }
  LogError("CMessageHandler::HandleExt() > unrecognized tag 0x%X", tag.tag);
  return kCommunicationMalformedData;
}

int CMessageHandler::ReceiveAndHandle(CConnection* connection, const ACE_Time_Value* timeout) {
  CMessageTag tag;
  uint32_t bytesRead = 0;
  const CommunicationStatus status = connection->Receive(tag, timeout, &bytesRead);
  if (status == kCommunicationEndOfStream) {
    return bytesRead == 0 ? kCommunicationEndOfStream : kCommunicationSocketError;
  }
  if (status != kCommunicationSuccess) {
    return status;
  }
  // The tag arrived, so an end of the stream now falls inside a message.
  const int result = HandleExt(connection, tag, timeout);
  if (result == kCommunicationEndOfStream) {
    return kCommunicationSocketError;
  }
  return result;
}

}  // namespace sonvik
