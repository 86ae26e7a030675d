/*
 * Makes the blocks that the proxy tests send and checks the messages that reach the server's side.
 * Real blocks come from synthetic music that runs through the generator and is then cut up, while
 * numbered blocks need no audio and can be made again from their index. The socket helpers look
 * for the client's end among the process's own descriptors, so both ends must live in one process.
 */
#include "tests/server/proxy_fixture.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "fingerprint/fingerprint_generator_factory.h"
#include "fingerprint/records/fingerprint_block_list.h"
#include "fingerprint/records/uncompressed_fingerprint.h"
#include "storage/blocks/packed_fingerprint_block.h"
#include "storage/matching/song_fingerprint_util.h"
#include "tests/support/audio/music.h"

namespace sonvik::test {

namespace {

constexpr int kMusicRate = 44100;
constexpr int kMusicChannels = 2;
constexpr uint32_t kBits = 16;
constexpr int32_t kThreeSecondStream = 3;

// Failures are reported with EXPECT because ASSERT returns without a value, which a function
// returning a vector cannot do.
std::vector<CFingerprintBlock> MakeRealBlocks() {
  MusicOptions options;
  options.sampleRate = kMusicRate;
  options.channels = kMusicChannels;
  options.seconds = 16.0;
  options.seed = 5;
  const std::vector<uint8_t> pcm = ToPcm16(MakeMusic(options));

  CFingerprintGenerator* generator = CreateFingerprintGenerator();
  EXPECT_NE(generator, nullptr);
  CUncompressedFingerprint raw;
  if (generator != nullptr) {
    EXPECT_EQ(generator->Start(), kGeneratorOk);
    // A stereo frame of 16-bit samples takes 4 bytes, so the division turns bytes into frames:
    // 176400 bytes are 44100 frames, one second.
    EXPECT_EQ(generator->Write(pcm.data(), static_cast<uint32_t>(pcm.size() / 4), kMusicRate, kBits,
                               kMusicChannels, kAudioFormatLinear),
              kGeneratorOk);
    EXPECT_EQ(generator->GetUncompressedFingerprint(raw), kGeneratorOk);
  }
  DestroyFingerprintGenerator(generator);

  CFingerprintBlockList list;
  EXPECT_EQ(CSongFingerprintUtil::ConvertToFingerprintBlocks(raw, kThreeSecondStream, list),
            CSongFingerprintUtil::kSuccess);
  std::vector<CFingerprintBlock> blocks;
  // The blocks lie back to back in the list. The block's constructor copies its words, so the
  // result outlives the local list.
  for (uint32_t b = 0; b < list.GetCount(); ++b) {
    blocks.emplace_back(list.GetWords() + b * CFingerprintBlockList::kBlockWords);
  }
  return blocks;
}

// Small enough that the bytes held between the two sides stay at a few dozen blocks.
constexpr int kSocketBuffer = 16384;
// Exclusive bound of the search: a client descriptor of 4096 or above is not found.
constexpr int kHighestDescriptor = 4096;

}  // namespace

// The descriptor whose local address is the server side's remote one.
int ClientEndOf(int serverFd) {
  sockaddr_in remote{};
  socklen_t length = sizeof remote;
  if (getpeername(serverFd, reinterpret_cast<sockaddr*>(&remote), &length) != 0) return -1;
  for (int fd = 0; fd < kHighestDescriptor; ++fd) {
    sockaddr_in local{};
    // getsockname overwrites the length, so it is set again for each descriptor. Closed
    // descriptors and those that are not sockets make the call fail and are passed over.
    length = sizeof local;
    if (fd != serverFd && getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
        local.sin_family == AF_INET && local.sin_port == remote.sin_port &&
        local.sin_addr.s_addr == remote.sin_addr.s_addr) {
      return fd;
    }
  }
  return -1;
}

bool ShrinkSocketBuffers(int serverFd) {
  const int clientFd = ClientEndOf(serverFd);
  // Only the path from client to server is narrowed. The descriptor is tested first, so no option
  // is set when the search fails.
  return clientFd >= 0 &&
         setsockopt(clientFd, SOL_SOCKET, SO_SNDBUF, &kSocketBuffer, sizeof kSocketBuffer) == 0 &&
         setsockopt(serverFd, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer) == 0;
}

const std::vector<CFingerprintBlock>& RealFingerprintBlocks() {
  // Built on the first call, so a generator failure is reported in the test that makes that call.
  static const std::vector<CFingerprintBlock> blocks = MakeRealBlocks();
  return blocks;
}

CFingerprintBlock NumberedBlock(int index, const std::string& streamId) {
  CFingerprintBlock block;
  // The odd multiplier gives different indices different seeds. The added 1 keeps index 0 from a
  // zero seed, which the shifts below would leave at zero for ever; its first word is 270369.
  uint32_t state = static_cast<uint32_t>(index) * 2654435761u + 1u;
  for (int i = 0; i < CFingerprintBlock::kSubFingerprints; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    block.words[i] = state;
  }
  block.streamId = streamId;
  // Minutes advance with every index and seconds once in 60: index 125 gives 10:05:02.125. The
  // stamps repeat after 3600 indices.
  block.timeStamp = CDateTime(2024, 3, 5, CTimeOfDay(10, index % 60, (index / 60) % 60, 125));
  block.extraValue = index;
  return block;
}

CServerConnectParams ServerAt(uint16_t port, int timeoutSeconds) {
  CServerConnectParams params;
  params.hostName = "127.0.0.1";
  params.port = port;
  params.timeout = timeoutSeconds;
  return params;
}

void ExpectBlockMessage(const std::optional<WireMessage>& message, const CFingerprintBlock& block) {
  // ASSERT leaves only this function, so a caller that loops over messages goes on to the next
  // one.
  ASSERT_TRUE(message.has_value());
  ASSERT_EQ(message->tag, 4u);
  // The packed bytes go through the packed block's own decoder, from a buffer of its full size.
  std::vector<uint8_t> buffer(CPackedFingerprintBlock::kDataBytes, 0);
  std::copy(message->packed.begin(), message->packed.end(), buffer.begin());
  uint32_t words[CFingerprintBlock::kWords];
  UnpackFingerprintBlock(words, buffer.data());
  EXPECT_TRUE(std::equal(words, words + CFingerprintBlock::kWords, block.words))
      << "block " << block.extraValue;
  const CDateTime& t = block.timeStamp;
  EXPECT_EQ(message->year, t.GetYear());
  EXPECT_EQ(message->month, t.GetMonth());
  EXPECT_EQ(message->day, t.GetDay());
  EXPECT_EQ(message->hour, t.GetTime().GetHours());
  // Minutes, seconds and milliseconds travel as one number: 10:05:02.125 gives (5 * 60 + 2) * 1000
  // + 125 = 302125.
  EXPECT_EQ(
      message->millisecondsInHour,
      static_cast<uint32_t>((t.GetTime().GetMinutes() * 60 + t.GetTime().GetSeconds()) * 1000 +
                            t.GetTime().GetMilliseconds()));
  EXPECT_EQ(message->extraValue, block.extraValue);
}

bool AcceptSession(ServerSide& peer) {
  return peer.IsValid() && peer.ReadSessionRequest().has_value() && peer.Send(SessionReplyBytes(0));
}

}  // namespace sonvik::test
