// Messages of the fingerprint server protocol, as a peer might send them: the input is a run of
// messages, each an Int32 tag and its body, read through the memory reader as a receiver reads
// them (the tag on its own, then the body of that tag) until a read fails, the input ends or a tag
// is not one of the protocol's. A session request is its header and then its body; the same bytes
// are also read as the two older body layouts.
//
// Beside the sanitizers' view: a message read whole is written (tag and body), read back and
// written again, and the two writings must be the same bytes; the match results' offsets are also
// turned into times of day, as a user would.

#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "runtime/streams/memory_reader.h"
#include "server/protocol/fingerprint_block_message.h"
#include "server/protocol/fingerprint_reply_message_with_meta_data.h"
#include "server/protocol/match_result.h"
#include "server/protocol/message_tag.h"
#include "server/protocol/session_close_message.h"
#include "server/protocol/session_reply_message.h"
#include "server/protocol/session_request_body.h"
#include "server/protocol/session_request_body_v1.h"
#include "server/protocol/session_request_body_v2.h"
#include "server/protocol/session_request_header.h"
#include "server/protocol/tagged_message.h"
#include "server/protocol/update_stream_id_message.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/serialized_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using sonvik::fuzz::SerializedBytes;

// Writes `message`, reads the bytes back as a receiver does, and writes what it read.
template <typename Body>
void CheckRoundTrip(const sonvik::CTaggedMessage<Body>& message) {
  const Bytes first = SerializedBytes(message);
  sonvik::CMemoryReader reader(first);
  sonvik::CMessageTag tag;
  tag.Deserialize(reader);
  SONVIK_FUZZ_CHECK(reader.IsOk() && tag.tag == message.GetTag());
  sonvik::CTaggedMessage<Body> again(tag.tag);
  again.Deserialize(reader);
  SONVIK_FUZZ_CHECK(reader.IsOk() && reader.GetRemaining() == 0);
  SONVIK_FUZZ_CHECK(SerializedBytes(again) == first);
}

// Reads the body of `tag` from `reader`; returns whether it arrived whole.
template <typename Body>
bool ReadMessage(uint32_t tag, sonvik::CMemoryReader& reader) {
  sonvik::CTaggedMessage<Body> message(tag);
  message.Deserialize(reader);
  if (!reader.IsOk()) return false;
  CheckRoundTrip(message);
  if constexpr (std::is_same_v<Body, sonvik::CFingerprintReplyMessageWithMetaData>) {
    for (const sonvik::CMatchResult& result : message.GetBody().results) {
      (void)result.GetOffsetTime().ToString();
    }
  }
  return true;
}

// The older layouts of the request body, read from the same place as the current one: a body
// read whole writes back the bytes it came from, and converts to the current layout.
template <typename Older>
void ReadOlderBody(std::span<const uint8_t> rest, Older older) {
  sonvik::CMemoryReader reader(rest);
  older.Deserialize(reader);
  if (!reader.IsOk()) return;
  const Bytes written = SerializedBytes(older);
  SONVIK_FUZZ_CHECK(written.size() == reader.GetPosition() &&
                    std::equal(written.begin(), written.end(), rest.begin()));
  sonvik::CSessionRequestBody body;
  body = older;
  SONVIK_FUZZ_CHECK(body.streamId == older.streamId && body.optionValue3 == older.blockLimit);
}

bool ReadSessionRequest(std::span<const uint8_t> input, sonvik::CMemoryReader& reader) {
  sonvik::CTaggedMessage<sonvik::CSessionRequestHeader> header(sonvik::kTagSessionRequest);
  header.Deserialize(reader);
  if (!reader.IsOk()) return false;
  const std::span<const uint8_t> rest = input.subspan(reader.GetPosition());
  ReadOlderBody(rest, sonvik::CSessionRequestBodyV1(0, 0, 0, "", false));
  ReadOlderBody(rest, sonvik::CSessionRequestBodyV2());
  sonvik::CSessionRequestBody body;
  body.Deserialize(reader);
  if (!reader.IsOk()) return false;
  const Bytes first = SerializedBytes(header, body);
  sonvik::CMemoryReader again(first);
  sonvik::CMessageTag tag;
  tag.Deserialize(again);
  sonvik::CTaggedMessage<sonvik::CSessionRequestHeader> headerAgain(tag.tag);
  headerAgain.Deserialize(again);
  sonvik::CSessionRequestBody bodyAgain;
  bodyAgain.Deserialize(again);
  SONVIK_FUZZ_CHECK(again.IsOk() && again.GetRemaining() == 0);
  SONVIK_FUZZ_CHECK(tag.tag == sonvik::kTagSessionRequest);
  SONVIK_FUZZ_CHECK(SerializedBytes(headerAgain, bodyAgain) == first);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  sonvik::CMemoryReader reader(input);
  bool going = true;
  while (going && reader.GetRemaining() > 0) {
    sonvik::CMessageTag tag;
    tag.Deserialize(reader);
    if (!reader.IsOk()) break;
    switch (tag.tag) {
      case sonvik::kTagSessionClose:
        going = ReadMessage<sonvik::SessionCloseMessage>(tag.tag, reader);
        break;
      case sonvik::kTagSessionRequest:
        going = ReadSessionRequest(input, reader);
        break;
      case sonvik::kTagSessionReply:
        going = ReadMessage<sonvik::CSessionReplyMessage>(tag.tag, reader);
        break;
      case sonvik::kTagFingerprintBlock:
        going = ReadMessage<sonvik::CFingerprintBlockMessage>(tag.tag, reader);
        break;
      case sonvik::kTagUpdateStreamId:
        going = ReadMessage<sonvik::CUpdateStreamIdMessage>(tag.tag, reader);
        break;
      case sonvik::kTagIdentificationReply:
        going = ReadMessage<sonvik::CFingerprintReplyMessageWithMetaData>(tag.tag, reader);
        break;
      default:
        going = false;  // no body can be chosen for another tag
        break;
    }
  }
  return 0;
}
