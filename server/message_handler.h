#pragma once

#include <ace/Time_Value.h>

#include "server/protocol/message_tag.h"

namespace sonvik {

class CConnection;

/// The base of the chain that reads what the server sends: a tag is read on its own, and the
/// handler for that tag reads the body and acts on it. A handler that does not know the tag passes
/// it on to the next one; the last of the chain refuses it.
///
/// A handler reads from one connection on one thread at a time. It does not own the next handler.
class CMessageHandler {
 public:
  explicit CMessageHandler(CMessageHandler* next = nullptr) : next_(next) {}
  virtual ~CMessageHandler() = default;

  CMessageHandler(const CMessageHandler&) = delete;
  CMessageHandler& operator=(const CMessageHandler&) = delete;

  /// Deals with the message whose tag was just read from `connection`, reading its body with
  /// `timeout` (null: without limit) for each wait. Returns a CommunicationStatus. Here: the next
  /// handler's result, or, at the end of the chain, an error line and kCommunicationMalformedData.
  virtual int HandleExt(CConnection* connection, const CMessageTag& tag,
                        const ACE_Time_Value* timeout);

  /// Reads one tag from `connection` and lets this handler deal with its message. Returns
  /// kCommunicationEndOfStream only when the peer closed between two messages; a stream that ends
  /// inside a message gives kCommunicationSocketError. Any other status is returned as it came.
  int ReceiveAndHandle(CConnection* connection, const ACE_Time_Value* timeout);

 private:
  CMessageHandler* next_;
};

}  // namespace sonvik
