#pragma once

// What the tests of the proxy share: the reactor's loop, a recording callback, blocks cut from
// real fingerprints, and the server side's check of a block message.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/fingerprint_server_proxy.h"
#include "server/session_params.h"
#include "storage/blocks/fingerprint_block.h"
#include "tests/support/server/identification_peer.h"
#include "tests/support/server/reactor_thread.h"
#include "tests/support/server/recording_callback.h"

namespace sonvik::test {

/// Blocks cut from the 3-second fingerprint of several seconds of synthetic music, made once.
const std::vector<CFingerprintBlock>& RealFingerprintBlocks();

/// A block of made-up words (words 256-511 zero), distinct for each `index`, with `index` as its
/// extra value and a time stamp that depends on it.
CFingerprintBlock NumberedBlock(int index, const std::string& streamId);

/// The server at 127.0.0.1:`port`, each wait bounded by `timeoutSeconds` (0: none).
CServerConnectParams ServerAt(uint16_t port, int timeoutSeconds = 5);

/// Checks, from the bytes alone, that `message` is the block message of `block`.
void ExpectBlockMessage(const std::optional<WireMessage>& message, const CFingerprintBlock& block);

/// The client's end of the connection that `serverFd` accepted, found among this process's
/// descriptors; -1 when there is none.
int ClientEndOf(int serverFd);

/// Shrinks the kernel's buffers on both ends of the connection that `serverFd` accepted (the
/// client's end is found among this process's descriptors), so that a few dozen blocks fill them
/// and what queues up beyond that is the proxy's doing. False when the client's end is not found.
bool ShrinkSocketBuffers(int serverFd);

/// Plays a session that the server accepts: reads the request, replies with status 0.
bool AcceptSession(ServerSide& peer);

class ProxyTest : public ::testing::Test {
 protected:
  std::unique_ptr<CFingerprintServerProxy> MakeProxy(const std::string& streamId = "stream-A") {
    return std::make_unique<CFingerprintServerProxy>(7, streamId, &params_, &callback_,
                                                     reactor_.Get());
  }

  ReactorThread reactor_;
  RecordingCallback callback_;
  CSessionParams params_;
};

}  // namespace sonvik::test
