#pragma once

#include <cstdint>

#include "runtime/net/connection.h"
#include "server/message_handler.h"
#include "server/protocol/tagged_message.h"

namespace sonvik {

/// The level of the handler chain for one tag and its body type TBody. It owns the message into
/// which the body is read, and hands it to OnMessage once the whole body has arrived; it passes
/// any other tag on as CMessageHandler does.
template <typename TBody>
class CTaggedMessageHandler : public CMessageHandler {
 public:
  explicit CTaggedMessageHandler(uint32_t tag, CMessageHandler* next = nullptr)
      : CMessageHandler(next), message_(tag) {}

  /// For this level's tag: receives the body, then OnMessage, and returns success; a failed
  /// receive returns its status and calls nothing.
  int HandleExt(CConnection* connection, const CMessageTag& tag,
                const ACE_Time_Value* timeout) override {
    if (tag.tag != message_.GetTag()) {
      return CMessageHandler::HandleExt(connection, tag, timeout);
    }
    const CommunicationStatus status = connection->Receive(message_, timeout);
    if (status != kCommunicationSuccess) {
      return status;
    }
    OnMessage(message_);
    return kCommunicationSuccess;
  }

 protected:
  /// Acts on the message whose body has just been read: this level's own, which lives until the
  /// next message is read into it. An override may take what the body holds, since every read
  /// replaces the body whole.
  virtual void OnMessage(CTaggedMessage<TBody>& message) = 0;

 private:
  CTaggedMessage<TBody> message_;
};

}  // namespace sonvik
