// sonvik-identification-server PORT_FILE: an identification server for one client, for trying a
// client without a real server. It listens on 127.0.0.1 at a port the system chooses, which it
// writes to PORT_FILE (a decimal number and a newline; the file appears whole), and serves the
// first connection: it accepts the session, answers the first fingerprint block with one fixed
// match (song 1234, "An artist", "A title", "An album", offset 12.5 s, score 0.91), reads the
// further blocks and waits for the client to close the session and the connection. Then it
// prints what it received and ends.
//
// It stops by itself: when no client comes, or the client sends nothing more, within 10 seconds,
// when the client breaks the protocol, and in any case after 60 seconds (by SIGALRM).
//
// Exit status: 0 a whole session (the session request, at least one block, the closing message,
// the client closed); 1 anything else; 2 wrong usage.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "tests/support/loopback_socket.h"
#include "tests/support/server/identification_peer.h"

namespace {

using namespace std::chrono_literals;

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr auto kPatience = 10s;  // for the client to come and for each of its messages
constexpr unsigned kLifetimeSeconds = 60;
constexpr uint32_t kTagSessionClose = 1;
constexpr uint32_t kTagBlock = 4;

int Failure(const std::string& why) {
  (void)std::fprintf(stderr, "sonvik-identification-server: %s\n", why.c_str());
  return kExitFailure;
}

// Writes the port to a file beside `path` and renames it, so that a reader never sees half of it.
bool WritePortFile(const std::string& path, uint16_t port) {
  const std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "w");
  if (file == nullptr) return false;
  const bool written = std::fprintf(file, "%u\n", static_cast<unsigned>(port)) > 0;
  return std::fclose(file) == 0 && written && std::rename(partial.c_str(), path.c_str()) == 0;
}

sonvik::test::WireMatch FixedMatch() {
  sonvik::test::WireMatch match;
  match.offset = 12.5f;
  match.score = 0.91f;
  match.songLow = 1234;
  match.songHigh = 0;
  match.hasMetaData = true;
  match.text1 = "An artist";
  match.text2 = "A title";
  match.text3 = "An album";
  return match;
}

int Serve(const std::string& portFile) {
  sonvik::test::LoopbackListener listener(1);
  if (!WritePortFile(portFile, listener.Port())) return Failure("cannot write " + portFile);
  sonvik::test::ServerSide peer(listener.Accept(kPatience), kPatience);
  listener.Close();
  if (!peer.IsValid()) return Failure("no client came");

  const std::optional<sonvik::test::WireSessionRequest> request = peer.ReadSessionRequest();
  if (!request) return Failure("no session request: " + peer.Error());
  if (!peer.Send(sonvik::test::SessionReplyBytes(0))) return Failure("the client went away");

  int blocks = 0;
  for (;;) {
    const std::optional<sonvik::test::WireMessage> message = peer.ReadMessage();
    if (!message) return Failure("after " + std::to_string(blocks) + " blocks: " + peer.Error());
    if (message->tag == kTagSessionClose) break;
    if (message->tag != kTagBlock) continue;
    if (++blocks == 1 && !peer.Send(sonvik::test::IdentificationReplyBytes({FixedMatch()}))) {
      return Failure("the client went away before the reply");
    }
  }
  if (blocks == 0) return Failure("the session closed without a block");
  if (!peer.ClientClosed(kPatience)) return Failure("the client kept the connection open");
  std::printf("stream %s: %d blocks, then the session closed\n", request->streamId.c_str(), blocks);
  return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    (void)std::fputs("usage: sonvik-identification-server PORT_FILE\n", stderr);
    return kExitUsage;
  }
  (void)alarm(kLifetimeSeconds);  // whatever the client does, the process ends then
  try {
    return Serve(argv[1]);
  } catch (const std::exception& error) {
    return Failure(error.what());
  }
}
