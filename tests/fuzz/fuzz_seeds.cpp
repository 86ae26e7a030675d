// sonvik-fuzz-seeds DIR: writes the starting corpus of each harness into DIR/<harness>/, made with
// the project's own code from its own synthetic music: real compressed fingerprints and chroma
// blobs from the generator, records and headers written by their own Serialize, and scripts of
// host calls that make a whole result. Every seed is a valid input of its reader.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "fingerprint/coding/fingerprint_compressor.h"
#include "fingerprint/fingerprint_generator_factory.h"
#include "fingerprint/module/base64.h"
#include "fingerprint/records/chroma_data.h"
#include "fingerprint/records/compressed_fingerprint.h"
#include "runtime/log_sinks/remote_log_client.h"
#include "runtime/streams/memory_reader.h"
#include "runtime/time/date_time.h"
#include "server/protocol/fingerprint_block_message.h"
#include "server/protocol/fingerprint_reply_message_with_meta_data.h"
#include "server/protocol/match_result.h"
#include "server/protocol/message_tag.h"
#include "server/protocol/session_close_message.h"
#include "server/protocol/session_reply_message.h"
#include "server/protocol/session_request_body.h"
#include "server/protocol/session_request_header.h"
#include "server/protocol/tagged_message.h"
#include "server/protocol/update_stream_id_message.h"
#include "storage/blocks/song_id.h"
#include "storage/files/fingerprint_file_header.h"
#include "storage/matching/compressed_fingerprint_reader.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/module_call_script.h"
#include "tests/fuzz/serialized_bytes.h"
#include "tests/support/audio/music.h"

namespace {

using sonvik::fuzz::FuzzScript;
using sonvik::fuzz::SerializedBytes;
using Bytes = std::vector<uint8_t>;

// Where a harness's seeds go; a seed that cannot be written ends the program with a failure.
class SeedFolder {
 public:
  SeedFolder(const std::filesystem::path& root, const std::string& harness)
      : folder_(root / harness) {
    // Missing parent folders are made too, and a folder that is already there is no error, so the
    // program can run again on the same DIR.
    std::filesystem::create_directories(folder_);
  }

  void Add(const std::string& name, std::span<const uint8_t> bytes) {
    // Binary mode keeps newline bytes as they are, and truncation replaces a seed of the same name
    // whole, so a shorter new seed leaves no tail of the old one.
    std::ofstream file(folder_ / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    SONVIK_FUZZ_CHECK(file.good());
  }
  void Add(const std::string& name, const std::string& text) {
    // The size leaves out the string's NUL, so the seed holds the characters alone. The call goes
    // on to the span overload, where the file is written and checked.
    Add(name, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  }

 private:
  std::filesystem::path folder_;
};

// Both members own their bytes. They are copied out of the generator's results and stay usable
// after the generator is destroyed.
struct Generated {
  Bytes fingerprint;  // the compressed record
  Bytes chroma;       // the chroma blob
};

// Runs the generator over `seconds` of music and keeps what it made.
Generated Generate(double seconds, uint32_t seed) {
  sonvik::test::MusicOptions options;
  options.seconds = seconds;
  options.seed = seed;
  const Bytes pcm = sonvik::test::ToPcm16(sonvik::test::MakeMusic(options));
  // Write takes a count of frames, not bytes. The 4 is two channels of two bytes and must agree
  // with the 16 and 2 passed to Write: 400 bytes of PCM are 100 frames.
  const auto frames = static_cast<uint32_t>(pcm.size() / 4);
  sonvik::CFingerprintGenerator* generator = sonvik::CreateFingerprintGeneratorEx(true, true);
  SONVIK_FUZZ_CHECK(generator != nullptr);
  SONVIK_FUZZ_CHECK(generator->Start() == sonvik::kGeneratorOk);
  SONVIK_FUZZ_CHECK(generator->Write(pcm.data(), frames, 44100, 16, 2,
                                     sonvik::kAudioFormatLinear) == sonvik::kGeneratorOk);
  Generated made;
  sonvik::CCompressedFingerprint record;
  SONVIK_FUZZ_CHECK(generator->GetFingerprint(record) == sonvik::kGeneratorOk);
  // The record gives a pointer and a length, so its bytes are copied into the vector here, before
  // the generator is destroyed below.
  made.fingerprint.assign(record.data, record.data + record.length);
  sonvik::CChromaData chroma;
  SONVIK_FUZZ_CHECK(generator->GetChroma(chroma) == sonvik::kGeneratorOk);
  made.chroma = chroma.blob;
  // This comes last, when the fingerprint and the chroma are both in the returned value. A failed
  // check above ends the program, so no path returns without passing here.
  sonvik::DestroyFingerprintGenerator(generator);
  return made;
}

// The first stream of a compressed record, which must be readable.
std::vector<uint32_t> ThreeSecondStream(const Bytes& bytes) {
  sonvik::CCompressedFingerprint record;
  // The record's pointer is not const, hence the cast. It points into the caller's vector without
  // a copy, so the vector must stay unchanged until the read is done.
  record.data = const_cast<uint8_t*>(bytes.data());
  record.length = static_cast<uint32_t>(bytes.size());
  std::vector<uint32_t> three;
  std::vector<uint32_t> six;
  SONVIK_FUZZ_CHECK(sonvik::ReadCompressedFingerprint(record, three, six) ==
                    sonvik::CompressedRecordStatus::kDecoded);
  return three;
}

// The encoder hands back an array it allocated. The text is copied by its reported size, without
// relying on a terminator, and the array is then released with delete[].
std::string Base64(const Bytes& bytes) {
  char* text = nullptr;
  uint32_t size = 0;
  SONVIK_FUZZ_CHECK(sonvik::Base64EncodeAlloc(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                              &text, &size, false) == sonvik::kBase64Ok);
  std::string copy(text, size);
  delete[] text;
  return copy;
}

void WriteBase64Seeds(SeedFolder folder, const std::vector<Generated>& made) {
  folder.Add("fingerprint", Base64(made[0].fingerprint));
  folder.Add("chroma", Base64(made[0].chroma));
  folder.Add("short-fingerprint", Base64(made[1].fingerprint));
  // Base64 works on groups of three bytes. Five bytes leave a last group of two, which takes one
  // padding character; the four bytes of the next seed leave a group of one, which takes two.
  folder.Add("one-pad", Base64(Bytes{'f', 'o', 'o', 'b', 'a'}));
  folder.Add("two-pads", Base64(Bytes{'f', 'o', 'o', 'b'}));
}

void WriteLogRecordSeeds(SeedFolder folder) {
  const sonvik::CLogRecord info("fingerprint", "127.0.0.1", "[I] session started", 2);
  const sonvik::CLogRecord error("server", "10.1.2.3", "[E] connection lost after 3 blocks", 4);
  const sonvik::CLogRecord empty;
  folder.Add("info", SerializedBytes(info));
  // The harness reads on while bytes remain, so this seed takes it round its loop twice: first the
  // error record, then a record as the default constructor leaves it.
  Bytes two = SerializedBytes(error);
  const Bytes second = SerializedBytes(empty);
  two.insert(two.end(), second.begin(), second.end());
  folder.Add("two-records", two);
  const sonvik::CLogRecord longest("a", "b", std::string(4000, 'x'), 0);
  folder.Add("longest-message", SerializedBytes(longest));
}

// The library writes only its own version; the older ones differ in the version field and lack
// the trailer word (with its length) at the end.
Bytes OlderHeader(const sonvik::CFingerprintFileHeader& header, uint16_t version) {
  Bytes bytes = SerializedBytes(header);
  // The offset is 12: four bytes of length and four of magic, then the four-byte length of the
  // version field. The version's two bytes follow at 12 and 13, and are overwritten below.
  constexpr size_t kVersionAt = 4 + 4 + 4;  // magic with its length, the version's length
  constexpr size_t kTrailerBytes = 4 + 4;
  // The low byte goes first, so version 4 is stored as 4 and then 0.
  bytes[kVersionAt] = static_cast<uint8_t>(version);
  bytes[kVersionAt + 1] = static_cast<uint8_t>(version >> 8);
  // Eight bytes go from the end, the trailer's length and its word. This holds as long as
  // Serialize writes the trailer last.
  bytes.resize(bytes.size() - kTrailerBytes);
  // The edited bytes are read back by the project's own reader. If the layout of the header moved
  // and the offsets above no longer fitted, the program would stop here and not write a bad seed.
  sonvik::CMemoryReader reader(bytes);
  sonvik::CFingerprintFileHeader check;
  check.Deserialize(reader);
  SONVIK_FUZZ_CHECK(check.IsValid() && check.GetVersion() == version);
  return bytes;
}

void WriteFileHeaderSeeds(SeedFolder folder) {
  sonvik::CFingerprintFileHeader plain;
  folder.Add("default", SerializedBytes(plain));
  sonvik::CFingerprintFileHeader named;
  named.SetName("stream-0042 live recording");
  named.SetDateTime(sonvik::CDateTime(2005, 3, 7, sonvik::CTimeOfDay(14, 5, 9, 250)));
  named.SetSpan(3.0);
  folder.Add("named", SerializedBytes(named));
  // Both older headers come from the same named header as the seed before them, so the three
  // differ in the version and the trailer but share name, date and span.
  folder.Add("version-3", OlderHeader(named, sonvik::CFingerprintFileHeader::kVersion3));
  folder.Add("version-4", OlderHeader(named, sonvik::CFingerprintFileHeader::kVersion4));
  sonvik::CFingerprintFileHeader longest;
  // The name is exactly as long as the limit, the upper edge of what a header may carry.
  longest.SetName(std::string(sonvik::CFingerprintFileHeader::kMaxNameLength, 'n'));
  longest.SetBlockLength(6);
  folder.Add("longest-name", SerializedBytes(longest));
}

// The converter harness reads its choices, the duration and the silence percentage first.
Bytes ConverterInput(uint8_t choices, float duration, const Bytes& record) {
  uint32_t durationBits = 0;
  // The script takes whole numbers, so the float travels as its bit pattern: 2.5f becomes
  // 0x40200000. Copying the bytes avoids a conversion to 2 and a cast between unrelated pointer
  // types.
  std::memcpy(&durationBits, &duration, sizeof durationBits);
  FuzzScript script;
  script.U8(choices).U32(durationBits).U32(7).Bytes(record);
  return script.Get();
}

void WriteCompressedRecordSeeds(SeedFolder folder, const std::vector<Generated>& made) {
  folder.Add("fingerprint", ConverterInput(0, 0.0f, made[0].fingerprint));
  folder.Add("fingerprint-fourth", ConverterInput(1, 2.5f, made[0].fingerprint));
  folder.Add("short", ConverterInput(4, 0.0f, made[1].fingerprint));
  // The smallest record: one word in the first stream, the second stream empty.
  sonvik::CFingerprintCompressor compressor;
  sonvik::CCompressedFingerprint record;
  compressor.Compress({5, 4}, {}, record);
  folder.Add("two-words", ConverterInput(0, 0.0f, Bytes(record.data, record.data + record.length)));
}

// Scripts of host calls, in the layout of module_call_script.h.
FuzzScript& Create(FuzzScript& script, uint8_t slot, uint8_t channels, uint8_t rate, uint8_t bits,
                   uint8_t options) {
  // The arguments after the slot are positions in the choice tables, not values: rate 2 means 8000
  // Hz. The last zero is the flags byte, so a real handle and a real status record are passed.
  return script.U8(sonvik::fuzz::kCreate).U8(slot).U8(channels).U8(rate).U8(bits).U8(options).U8(0);
}
FuzzScript& Music(FuzzScript& script, uint8_t slot, uint16_t milliseconds, uint8_t seed) {
  // The peak level 128 of 255 is about half of full scale. The zero before the duration is the
  // flags byte.
  return script.U8(sonvik::fuzz::kWriteMusic).U8(slot).U8(0).U16(milliseconds).U8(seed).U8(128);
}
FuzzScript& FinishAndRead(FuzzScript& script, uint8_t slot) {
  // A null buffer with count 0 finishes the session. The size is asked for next because the exact
  // buffer is sized from the document the harness has seen built; without that call it would be
  // one byte long.
  script.U8(sonvik::fuzz::kWriteNull).U8(slot).U8(0).U32(0);
  script.U8(sonvik::fuzz::kGetResultSize).U8(slot).U8(0);
  return script.U8(sonvik::fuzz::kGetResult).U8(slot).U8(0).U8(sonvik::fuzz::kBufferExact);
}

void WriteModuleCallSeeds(SeedFolder folder) {
  using namespace sonvik::fuzz;
  {
    FuzzScript script;  // a whole request: both outputs, a work-order id, music in three writes
    // All choices are zero: two channels, 44100 Hz, 16 bits and the first options text. That text
    // names neither output, so the harness expects both.
    Create(script, 0, 0, 0, 0, 0);
    // The work order is made for session slot 0 before any result is asked for, since the id is
    // fixed when the document is built.
    script.U8(kWorkorderCreate).U8(0).U8(0).U8(0);
    // Four texts follow the slot. The choice 2 is neither null nor empty, so a counted text comes
    // after it. The third text is the id, and its markup characters exercise the escaping in the
    // document.
    script.U8(kWorkorderSet).U8(0).U8(2).Counted(false, std::string("a")).U8(kTextNull);
    script.U8(2).Counted(false, std::string("order <17> & co")).U8(kTextEmpty);
    // The three writes add up to 2000 milliseconds in uneven pieces. Each starts again at the
    // beginning of the same piece, so the audio repeats and does not run on.
    Music(script, 0, 700, 1);
    Music(script, 0, 900, 1);
    Music(script, 0, 400, 1);
    FinishAndRead(script, 0);
    // The work order can go before the session here because the document has been built, and the
    // session no longer counts as its reader. Before that the harness would skip the call.
    script.U8(kWorkorderGet).U8(0).U8(kWorkorderDestroy).U8(0).U8(kDestroy).U8(0).U8(0);
    folder.Add("whole-request", script.Get());
  }
  {
    FuzzScript script;  // the fingerprint alone, 8-bit mono at 8000 Hz, a buffer too small first
    Create(script, 1, 1, 2, 1, 2);
    Music(script, 1, 2000, 3);
    script.U8(kWriteNull).U8(1).U8(0).U32(0);
    script.U8(kGetResultSize).U8(1).U8(0);
    // One byte less than the size must be refused with the buffer left as it was. The next call
    // then reads the same document into a buffer one byte too long, without a status record.
    script.U8(kGetResult).U8(1).U8(0).U8(kBufferShort);
    script.U8(kGetResult).U8(1).U8(kNullStatusFlag).U8(kBufferLong);
    folder.Add("fingerprint-8-bit", script.Get());
  }
  {
    FuzzScript script;  // the chroma alone, 96000 Hz stereo, raw bytes and a pattern, then writes
                        // after the finish
    Create(script, 2, 0, 9, 0, 3);
    // Eight bytes are two whole frames of 16-bit stereo, the format of this session.
    const Bytes raw = {0x00, 0x10, 0xF0, 0x7F, 0x01, 0x80, 0x44, 0x33};
    script.U8(kWriteBytes).U8(2).U8(kOddAddressFlag).Counted(true, raw);
    // The pattern has a one-byte count, where the plain write above has a two-byte one. Repeated
    // 50000 times it makes 400000 bytes, below the limit for one pattern write.
    script.U8(kWritePattern).U8(2).U8(0).Counted(false, raw).U32(400000);
    Music(script, 2, 1200, 5);
    FinishAndRead(script, 2);
    // This session makes no fingerprint, so the harness does not take its stream as ended by the
    // finish and expects this write to be accepted.
    script.U8(kWriteBytes).U8(2).U8(0).Counted(true, raw);
    script.U8(kQuery).Counted(false, std::string("SIGGEN"));
    folder.Add("chroma-96000", script.Get());
  }
  {
    FuzzScript script;  // formats that are refused, and calls without a session
    // The choices give 0 channels, 0 Hz, 24 bits and a null options pointer. Create is expected to
    // take them; the refusal comes with the first audio written.
    Create(script, 0, 2, 10, 3, 1);
    Music(script, 0, 300, 2);
    // A null buffer with a count other than zero is a bad argument and does not finish the
    // session.
    script.U8(kWriteNull).U8(0).U8(0).U32(12);
    // Nothing was created in slots 1 and 2, so this call and the next two work without a session,
    // and the null flags take away the size pointer and the handle pointer as well.
    script.U8(kGetResultSize).U8(1).U8(kNullSizeFlag);
    script.U8(kWorkorderCreate).U8(1).U8(2).U8(0);
    script.U8(kDestroy).U8(1).U8(kNullHandleFlag);
    folder.Add("refused", script.Get());
  }
}

// Messages as the client and the server send them, several to a seed.
template <typename Body>
Bytes Message(uint32_t tag, const Body& body) {
  sonvik::CTaggedMessage<Body> message(tag, body);
  return SerializedBytes(message);
}

Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  // The parts are set end to end with nothing between them, so a reader finds the next message
  // only by reading the one before it to its end.
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void WriteProtocolSeeds(SeedFolder folder, const std::vector<uint32_t>& subFingerprints) {
  sonvik::CSessionRequestBody body;
  body.bodyVersion = sonvik::CSessionRequestBody::kBodyVersion;
  body.streamId = "stream-0042";
  folder.Add("session-request",
             Joined({Message(sonvik::kTagSessionRequest,
                             sonvik::CSessionRequestHeader("fingerprint client", "1.1")),
                     SerializedBytes(body)}));

  sonvik::CFingerprintBlockMessage block;
  for (size_t i = 0; i < sonvik::CFingerprintBlockMessage::kWords; ++i) {
    // The stream's words are repeated when it is shorter than the block: three words fill it as 0,
    // 1, 2, 0, 1 and so on. The stream must not be empty, because its size is the divisor.
    block.words[i] = subFingerprints[i % subFingerprints.size()];
  }
  block.timeStamp = sonvik::CDateTime(2005, 3, 7, sonvik::CTimeOfDay(14, 5, 9, 250));
  block.extraValue = 3;
  sonvik::CUpdateStreamIdMessage update;
  update.SetStreamId("stream-0043");
  folder.Add("blocks", Joined({Message(sonvik::kTagFingerprintBlock, block),
                               Message(sonvik::kTagUpdateStreamId, update),
                               Message(sonvik::kTagSessionClose, sonvik::SessionCloseMessage())}));

  sonvik::CSessionReplyMessage accepted;
  sonvik::CFingerprintReplyMessageWithMetaData reply;
  // The first result is built without texts and the second with artist, title and album, so the
  // reply holds both forms.
  reply.results.emplace_back(sonvik::CSongID{7, 0}, 12.5f, 0.93f);
  reply.results.emplace_back(sonvik::CSongID{0x10, 0x20}, 3725.5f, 0.71f, "artist", "title",
                             "album");
  folder.Add("replies", Joined({Message(sonvik::kTagSessionReply, accepted),
                                Message(sonvik::kTagIdentificationReply, reply)}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  // The seed writers refer to these by position: 0 is the four-second piece and 1 the one-second
  // piece behind the short seeds.
  const std::vector<Generated> made = {Generate(4.0, 1), Generate(1.0, 2)};
  const std::vector<uint32_t> three = ThreeSecondStream(made[0].fingerprint);
  // One second of music must still give words in the first stream; otherwise the short seeds would
  // hold a record with nothing in it.
  SONVIK_FUZZ_CHECK(!ThreeSecondStream(made[1].fingerprint).empty());
  WriteBase64Seeds(SeedFolder(root, "fuzz_base64"), made);
  WriteLogRecordSeeds(SeedFolder(root, "fuzz_log_record"));
  WriteFileHeaderSeeds(SeedFolder(root, "fuzz_fp_file_header"));
  WriteCompressedRecordSeeds(SeedFolder(root, "fuzz_compressed_record"), made);
  WriteModuleCallSeeds(SeedFolder(root, "fuzz_module_calls"));
  WriteProtocolSeeds(SeedFolder(root, "fuzz_protocol_messages"), three);
  return 0;
}
