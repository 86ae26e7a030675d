// One piece of music on the whole road through the system: fingerprinted by the loaded module, its
// record taken from the XML and converted, stored in the song database and read back, an excerpt
// of it found in what was read, written as a .fp file and read again, and cut into blocks that go
// to a loopback identification server, whose answer reaches the callback.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fingerprint/module/base64.h"
#include "fingerprint/records/compressed_fingerprint.h"
#include "fingerprint/records/fingerprint_block_list.h"
#include "fingerprint/records/song_fingerprint_comparison.h"
#include "fingerprint/records/song_meta_data.h"
#include "fingerprint/records/uncompressed_fingerprint.h"
#include "server/fingerprint_server_proxy.h"
#include "server/protocol/fingerprint_reply_message_with_meta_data.h"
#include "server/session_params.h"
#include "storage/blocks/fingerprint_block.h"
#include "storage/blocks/song_id.h"
#include "storage/database/song_fingerprint_database_proxy.h"
#include "storage/database/song_fingerprint_database_proxy_factory.h"
#include "storage/files/fingerprint_file_writer_factory.h"
#include "storage/matching/database_fingerprint.h"
#include "storage/matching/fingerprint_converter_factory.h"
#include "storage/matching/song_fingerprint_util.h"
#include "tests/support/audio/music.h"
#include "tests/support/database/test_server.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/module/siggen_client.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/server/identification_peer.h"
#include "tests/support/server/reactor_thread.h"
#include "tests/support/server/recording_callback.h"
#include "tests/support/storage/coded_words.h"
#include "tests/support/storage/fp_file_reader.h"

namespace sonvik {
namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr uint32_t kBits = 16;
constexpr size_t kFrameBytes = kChannels * kBits / 8;
constexpr double kSongSeconds = 20.0;
constexpr uint32_t kSongMilliseconds = 20000;

// At 44100 Hz the resampler keeps every eighth sample and the 3-second stream moves 64 of those
// per sub-fingerprint, so an excerpt that starts a whole number of 512-frame hops into the song
// has its sub-fingerprints line up exactly with the song's, that many later.
constexpr size_t kFramesPerHop = 512;
constexpr int32_t kExcerptHops = 430;  // 4.99 s into the song
constexpr double kExcerptSeconds = 7.0;

// The streams take frames of 2048 samples every 64 (3-second) and 4096 every 128 (6-second) of the
// audio resampled to 5512.5 Hz.
constexpr int32_t kThreeSecondStream = 3;
constexpr double kStreamRate = 5512.5;
constexpr int64_t kThreeSecondFrame = 2048;
constexpr int64_t kThreeSecondHop = 64;
constexpr int64_t kSixSecondFrame = 4096;
constexpr int64_t kSixSecondHop = 128;

// Far below what other music scores (about 0.45), far above what the same samples give (0).
constexpr float kMatchingBitErrorRate = 0.05f;

constexpr uint64_t kSongValue = 9001;
constexpr char kArtist[] = "Sonvik Ensemble";
constexpr char kTitle[] = "Journey";
constexpr char kAlbum[] = "Loopback Sessions";
constexpr char kSupplier[] = "tests";
constexpr char kStreamId[] = "journey";
constexpr char kLoopback[] = "127.0.0.1";
constexpr int32_t kServerTimeoutSeconds = 5;

template <typename T, void (*Destroy)(T*&)>
struct Destroyer {
  void operator()(T* object) const { Destroy(object); }
};
// An object of a factory, destroyed by its factory.
template <typename T, void (*Destroy)(T*&)>
using Owned = std::unique_ptr<T, Destroyer<T, Destroy>>;

CSongID SongID() {
  CSongID id;
  id.Set(static_cast<uint32_t>(kSongValue), static_cast<uint32_t>(kSongValue >> 32));
  return id;
}

uint32_t Little32(const std::vector<uint8_t>& bytes, size_t at) {
  return test::LittleEndianWords(
      std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + 4))[0];
}

std::vector<uint32_t> Words(const uint8_t* bytes, uint32_t length) {
  return test::LittleEndianWords(std::vector<uint8_t>(bytes, bytes + length));
}

// Sub-fingerprints of a stream of `frames` frames at 44100 Hz: one for every frame of the
// resampled audio that fits in it, but the first.
int64_t ExpectedCount(size_t frames, int64_t frameSamples, int64_t hopSamples) {
  const auto samples = static_cast<int64_t>(static_cast<double>(frames) * kStreamRate / kRate);
  return (samples - frameSamples) / hopSamples;
}

// The compressed record of a piece of audio as the module writes it into the XML: the bytes of
// its fingerprint element's Base64 and the element's duration in milliseconds, and the record
// over them, which borrows the bytes (so the whole is never copied).
struct ModuleRecord {
  ModuleRecord() = default;
  ModuleRecord(const ModuleRecord&) = delete;
  ModuleRecord& operator=(const ModuleRecord&) = delete;

  std::vector<uint8_t> bytes;
  uint32_t milliseconds = 0;
  CCompressedFingerprint record;
};

void FingerprintThroughModule(const std::vector<uint8_t>& pcm, ModuleRecord& out) {
  const test::LoadedModule* module = test::LoadedModule::Load(SONVIK_MODULE_PATH);
  ASSERT_NE(module, nullptr) << SONVIK_MODULE_PATH;
  test::SiggenRequest request;
  request.channels = kChannels;
  request.sampleRate = kRate;
  request.bitsPerSample = kBits;
  request.options = "fp";
  // A tenth of a second per Write, as a player sends it.
  request.pieces = {static_cast<size_t>(kRate / 10) * kFrameBytes};
  const test::SiggenReply reply = test::RunSiggen(*module, request, pcm);
  ASSERT_EQ(reply.create, SiggenOk);
  for (const uint32_t code : reply.writes) ASSERT_EQ(code, SiggenOk);
  ASSERT_EQ(reply.finish, SiggenFinished);
  ASSERT_EQ(reply.size, SiggenOk);
  ASSERT_EQ(reply.result, SiggenOk);

  const std::vector<test::ResultElement> elements = test::ParseResult(reply.xml);
  ASSERT_EQ(elements.size(), 1u) << reply.xml;
  const std::string& text = elements[0].at("DATA");
  out.bytes.resize(text.size() / 4 * 3);
  uint32_t length = 0;
  ASSERT_EQ(
      Base64Decode(text.data(), static_cast<uint32_t>(text.size()), out.bytes.data(), &length),
      kBase64Ok);
  out.bytes.resize(length);
  EXPECT_EQ(elements[0].at("COUNT"), std::to_string(length));
  EXPECT_EQ(out.bytes, test::DecodeBase64(text)) << "the library's Base64 reads otherwise";
  out.milliseconds = static_cast<uint32_t>(std::stoul(elements[0].at("DURATION")));
  out.record.data = out.bytes.data();
  out.record.length = length;
  out.record.duration = static_cast<float>(out.milliseconds) / 1000.0f;
}

// The packed block of `message` read bit by bit; an empty block when it is not one.
std::vector<uint32_t> ReceivedWords(const std::optional<test::WireMessage>& message) {
  if (!message || message->tag != 4) return {};
  const auto words = test::ReadPackedBlock(message->packed);
  return words ? std::vector<uint32_t>(words->begin(), words->end()) : std::vector<uint32_t>();
}

TEST(Journey, MusicFromTheModuleToTheDatabaseAFileAndTheServer) {
  test::MusicOptions music;
  music.sampleRate = kRate;
  music.channels = kChannels;
  music.seconds = kSongSeconds;
  music.seed = 29;
  const std::vector<uint8_t> pcm = test::ToPcm16(test::MakeMusic(music));
  const size_t songFrames = pcm.size() / kFrameBytes;

  // The module's record of the song, converted into the streams the database keeps.
  ModuleRecord songRecord;
  ASSERT_NO_FATAL_FAILURE(FingerprintThroughModule(pcm, songRecord));
  EXPECT_EQ(songRecord.milliseconds, kSongMilliseconds);
  ASSERT_GE(songRecord.bytes.size(), 28u);
  const uint32_t threeSecondCount = Little32(songRecord.bytes, 16);
  const uint32_t sixSecondCount = Little32(songRecord.bytes, 24);
  EXPECT_EQ(threeSecondCount, ExpectedCount(songFrames, kThreeSecondFrame, kThreeSecondHop));
  EXPECT_EQ(sixSecondCount, ExpectedCount(songFrames, kSixSecondFrame, kSixSecondHop));

  Owned<CFingerprintConverter, DestroyFingerprintConverter> converter(CreateFingerprintConverter());
  ASSERT_NE(converter, nullptr);
  CDatabaseFingerprint converted;
  ASSERT_EQ(converter->Convert(songRecord.record, kSubSampleEveryFourth, converted), kConverterOk);
  EXPECT_FLOAT_EQ(converted.duration, static_cast<float>(kSongSeconds));
  ASSERT_EQ(converted.threeSecondRawLength, 4 * threeSecondCount);
  ASSERT_EQ(converted.sixSecondRawLength, 4 * sixSecondCount);
  const std::vector<uint32_t> raw = Words(converted.threeSecondRaw, converted.threeSecondRawLength);
  const std::vector<uint32_t> thinned =
      Words(converted.threeSecondSubSampled, converted.threeSecondSubSampledLength);
  // Every fourth word, of whole steps of four only.
  ASSERT_EQ(thinned.size(), raw.size() / 4);
  for (size_t i = 0; i < thinned.size(); ++i) ASSERT_EQ(thinned[i], raw[4 * i]) << i;
  const CUncompressedFingerprint song(converted.threeSecondRaw, converted.threeSecondRawLength,
                                      converted.sixSecondRaw, converted.sixSecondRawLength);
  CUncompressedFingerprint decoded;
  ASSERT_EQ(CSongFingerprintUtil::ConvertToUncompressedFingerprint(songRecord.record, decoded),
            CSongFingerprintUtil::kSuccess);
  // The util keeps the record's duration; the streams are what must agree.
  decoded.SetDuration(0.0f);
  decoded.SetSilencePercentage(CUncompressedFingerprint::kUnknownSilence);
  EXPECT_EQ(decoded, song) << "the converter and the util read the record differently";

  // Stored through the proxy and read back as it was.
  ASSERT_NE(test::UseTestServer(), 0)
      << "the database server is not running: run this test through ctest, whose fixture "
         "database_server starts it";
  Owned<CSongFingerprintDatabaseProxy, DestroySongFingerprintDatabaseProxy> database(
      CreateSongFingerprintDatabaseProxy());
  ASSERT_NE(database, nullptr);
  ASSERT_EQ(database->Open(test::kSongsDatabase, test::kTestUser, test::kTestPassword,
                           test::kTestServerAddress),
            CSongFingerprintDatabaseProxy::kSuccess);
  const CSongMetaData texts(kArtist, kTitle, kAlbum, kSupplier);
  ASSERT_EQ(database->Remove(SongID()), CSongFingerprintDatabaseProxy::kSuccess);
  ASSERT_EQ(database->Put(SongID(), song, texts, kSubSampleEveryFourth),
            CSongFingerprintDatabaseProxy::kSuccess);
  CUncompressedFingerprint stored;
  CSongMetaData storedTexts;
  ASSERT_EQ(database->Get(SongID(), stored, storedTexts), CSongFingerprintDatabaseProxy::kSuccess);
  EXPECT_EQ(stored, song);
  EXPECT_STREQ(storedTexts.GetArtist(), kArtist);
  EXPECT_STREQ(storedTexts.GetTitle(), kTitle);
  EXPECT_STREQ(storedTexts.GetAlbum(), kAlbum);
  EXPECT_STREQ(storedTexts.GetSupplier(), kSupplier);

  // Seven seconds from 4.99 s, fingerprinted on their own, are found where they were taken from.
  const size_t excerptStart = kExcerptHops * kFramesPerHop * kFrameBytes;
  const auto excerptBytes = static_cast<size_t>(kExcerptSeconds * kRate) * kFrameBytes;
  ModuleRecord excerptRecord;
  const std::vector<uint8_t> excerptPcm(
      pcm.begin() + static_cast<ptrdiff_t>(excerptStart),
      pcm.begin() + static_cast<ptrdiff_t>(excerptStart + excerptBytes));
  ASSERT_NO_FATAL_FAILURE(FingerprintThroughModule(excerptPcm, excerptRecord));
  CUncompressedFingerprint excerpt;
  ASSERT_EQ(CSongFingerprintUtil::ConvertToUncompressedFingerprint(excerptRecord.record, excerpt),
            CSongFingerprintUtil::kSuccess);
  CSongFingerprintComparison comparison;
  ASSERT_EQ(CSongFingerprintUtil::CompareSongFingerprints(excerpt, stored, kThreeSecondStream,
                                                          comparison),
            CSongFingerprintUtil::kSuccess);
  ASSERT_EQ(comparison.GetBlockCount(), 2);
  for (int32_t b = 0; b < comparison.GetBlockCount(); ++b) {
    EXPECT_EQ(comparison.GetOffsets()[b], kExcerptHops + 256 * b) << "block " << b;
    EXPECT_LT(comparison.GetBitErrorRates()[b], kMatchingBitErrorRate) << "block " << b;
  }

  // Written as a .fp file, whose blocks are the stream's, 256 words at a time.
  const std::vector<uint32_t> words =
      Words(stored.GetThreeSecondData(), stored.GetThreeSecondLength());
  const size_t blockCount = words.size() / CFingerprintBlock::kSubFingerprints;
  ASSERT_GE(blockCount, 2u);
  test::ScratchDirectory directory;
  const std::string path = directory / "journey.fp";
  Owned<CFingerprintFileWriter, DestroyFingerprintFileWriter> writer(CreateFingerprintFileWriter());
  ASSERT_NE(writer, nullptr);
  ASSERT_EQ(writer->Write(words.data(), static_cast<uint32_t>(words.size() * 4), kThreeSecondStream,
                          path.c_str(), kStreamId),
            kFileWriterOk);
  const test::FpFile file = test::ReadFpFile(path);
  ASSERT_TRUE(file.ok) << file.error;
  EXPECT_EQ(file.name, kStreamId);
  EXPECT_EQ(file.blockLength, 3u);
  ASSERT_EQ(file.blocks.size(), blockCount);
  CFingerprintBlockList list;
  ASSERT_EQ(CSongFingerprintUtil::ConvertToFingerprintBlocks(stored, kThreeSecondStream, list),
            CSongFingerprintUtil::kSuccess);
  ASSERT_EQ(list.GetCount(), blockCount);
  std::vector<CFingerprintBlock> blocks;
  for (size_t b = 0; b < blockCount; ++b) {
    const uint32_t* cut = list.GetWords() + b * CFingerprintBlockList::kBlockWords;
    EXPECT_EQ(std::memcmp(cut, words.data() + b * CFingerprintBlock::kSubFingerprints,
                          CFingerprintBlock::kSubFingerprints * 4),
              0)
        << "block " << b;
    EXPECT_EQ(std::memcmp(file.blocks[b].words, cut, CFingerprintBlockList::kBlockBytes), 0)
        << "block " << b;
    blocks.emplace_back(cut);
    blocks.back().streamId = kStreamId;
    blocks.back().extraValue = static_cast<int32_t>(b);
  }

  // The blocks go to the identification server, which answers once it has them all.
  test::WireMatch match;
  match.score = 0.97f;
  match.songLow = SongID().low;
  match.songHigh = SongID().high;
  match.hasMetaData = true;
  match.text1 = kArtist;
  match.text2 = kTitle;
  match.text3 = kAlbum;
  test::LoopbackListener listener;
  std::optional<test::WireSessionRequest> request;
  std::vector<std::optional<test::WireMessage>> messages;
  std::optional<test::WireMessage> close;
  bool closedAfterwards = false;
  std::jthread server([&] {
    test::ServerSide peer(listener.Accept());
    request = peer.ReadSessionRequest();
    if (!request || !peer.Send(test::SessionReplyBytes(0))) return;
    for (size_t b = 0; b < blocks.size(); ++b) {
      messages.push_back(peer.ReadMessage());
      if (!messages.back()) return;
    }
    peer.Send(test::IdentificationReplyBytes({match}));
    close = peer.ReadMessage();
    closedAfterwards = peer.ClientClosed();
  });
  test::ReactorThread reactor;
  test::RecordingCallback callback;
  const CSessionParams params;
  {
    CFingerprintServerProxy client(1, kStreamId, &params, &callback, reactor.Get());
    CServerConnectParams where;
    where.hostName = kLoopback;
    where.port = listener.Port();
    where.timeout = kServerTimeoutSeconds;
    ASSERT_EQ(client.Connect(where), CFingerprintServerProxy::kConnected);
    for (const CFingerprintBlock& block : blocks) EXPECT_TRUE(client.SendFingerprintBlock(block));
    EXPECT_TRUE(callback.WaitForReplies(1));
    client.DisConnect();
  }
  server.join();

  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->streamId, kStreamId);
  ASSERT_EQ(messages.size(), blocks.size());
  for (size_t b = 0; b < blocks.size(); ++b) {
    ASSERT_TRUE(messages[b].has_value());
    EXPECT_EQ(ReceivedWords(messages[b]),
              std::vector<uint32_t>(blocks[b].words, blocks[b].words + CFingerprintBlock::kWords))
        << "block " << b;
    EXPECT_EQ(messages[b]->extraValue, static_cast<int32_t>(b));
  }
  ASSERT_TRUE(close.has_value());
  EXPECT_EQ(close->tag, 1u);
  EXPECT_TRUE(closedAfterwards);
  const std::vector<CFingerprintReplyMessageWithMetaData> replies = callback.Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].results,
            std::vector<CMatchResult>{CMatchResult(SongID(), match.offset, match.score, match.text1,
                                                   match.text2, match.text3)});
  EXPECT_EQ(callback.Losses(), 0);
}

}  // namespace
}  // namespace sonvik
