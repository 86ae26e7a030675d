#pragma once

// An ACE socket connected over 127.0.0.1 to a plain descriptor that the test drives itself.
// Header only: it is compiled into the test programs, which link ACE through the runtime library.

#include <ace/SOCK_Stream.h>

#include "tests/support/loopback_socket.h"

namespace sonvik::test {

/// `stream` (the side under test) and `peer` (the test's side) are the two ends of one
/// connection. The stream is closed when the pair goes, unless the test closed it already.
class AceLoopbackPair {
 public:
  AceLoopbackPair() {
    LoopbackListener listener;
    UniqueFd client = ConnectToLoopback(listener.Port());
    peer = listener.Accept();
    stream.set_handle(client.Release());
  }
  AceLoopbackPair(const AceLoopbackPair&) = delete;
  AceLoopbackPair& operator=(const AceLoopbackPair&) = delete;
  ~AceLoopbackPair() { stream.close(); }

  ACE_SOCK_Stream stream;
  UniqueFd peer;
};

}  // namespace sonvik::test
