/*
 * Encodes the replies a test server sends and decodes, field by field, what the client sends over
 * one socket. Read is the base of the typed readers: ReadU32 builds on it, the signed, Bool and
 * text readers build on ReadU32, and the two message readers chain them in wire order. Reads
 * consume the stream, so calls must come in the order in which the client sends. A failed read
 * goes through Fail, whose false travels up and becomes an empty optional, while error_ holds the
 * reason.
 */
#include "tests/support/server/identification_peer.h"

#include <cstring>

namespace sonvik::test {

namespace {

constexpr uint32_t kTrue = 0xFAB1FAB2u;
constexpr uint32_t kFalse = 0xBAD1BAD2u;
constexpr uint32_t kMaxText = 4000;
constexpr int32_t kMaxPacked = 4096;
constexpr uint32_t kDateLayout = 4;

// Widens each byte before its shift, because a uint8_t promotes to signed int, which a top byte of
// 0x80 or more shifted by 24 would overflow. `p` needs four readable bytes.
uint32_t Little32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

WireBuilder& WireBuilder::U32(uint32_t value) {
  // The low byte goes first whatever the host's byte order: 7 becomes 07 00 00 00.
  for (int shift = 0; shift < 32; shift += 8) {
    bytes_.push_back(static_cast<uint8_t>(value >> shift));
  }
  return *this;
}

WireBuilder& WireBuilder::F32(float value) {
  uint32_t bits = 0;
  // Copies the bit pattern; a cast would convert the number, so that 1.0f became 1 instead of
  // 0x3F800000.
  std::memcpy(&bits, &value, sizeof bits);
  return U32(bits);
}

WireBuilder& WireBuilder::String(const std::string& text) {
  // The length counts bytes and no terminator follows, so an empty text is just four zero bytes.
  U32(static_cast<uint32_t>(text.size()));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  return *this;
}

WireBuilder& WireBuilder::Raw(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

std::vector<uint8_t> SessionReplyBytes(int32_t status) {
  // Returning by value copies the bytes before the temporary builder that owns them is destroyed.
  return WireBuilder().U32(3).I32(status).Bytes();
}

std::vector<uint8_t> IdentificationReplyBytes(const std::vector<WireMatch>& matches) {
  WireBuilder wire;
  wire.U32(7).U32(static_cast<uint32_t>(matches.size()));
  for (const WireMatch& m : matches) {
    wire.F32(m.offset).F32(m.score).U32(m.songLow).U32(m.songHigh).Bool(m.hasMetaData);
    // The texts are on the wire only after a true flag: a match without them takes 20 bytes.
    if (m.hasMetaData) {
      wire.String(m.text1).String(m.text2).String(m.text3);
    }
  }
  return wire.Bytes();
}

bool ServerSide::Fail(const std::string& why) {
  // The first reason stays, since later failures are often only its consequences.
  if (error_.empty()) {
    error_ = why;
  }
  return false;
}

bool ServerSide::Read(size_t count, std::vector<uint8_t>& out) {
  out = ReceiveBytes(fd_.Get(), count, timeout_);
  // The bytes that did arrive are already consumed, so a second try would start in the middle of a
  // field.
  if (out.size() != count) {
    return Fail("short read: " + std::to_string(out.size()) + " of " + std::to_string(count));
  }
  return true;
}

bool ServerSide::ReadU32(uint32_t& value) {
  std::vector<uint8_t> bytes;
  if (!Read(4, bytes)) {
    return false;
  }
  value = Little32(bytes.data());
  return true;
}

bool ServerSide::ReadI32(int32_t& value) {
  uint32_t word = 0;
  if (!ReadU32(word)) {
    return false;
  }
  value = static_cast<int32_t>(word);
  return true;
}

bool ServerSide::ReadBool(bool& value) {
  uint32_t word = 0;
  if (!ReadU32(word)) {
    return false;
  }
  // A plain 0 or 1 is refused too, which helps to show that the reader has lost its place in the
  // stream.
  if (word != kTrue && word != kFalse) {
    return Fail("bad Bool word " + std::to_string(word));
  }
  value = word == kTrue;
  return true;
}

bool ServerSide::ReadString(std::string& text) {
  uint32_t length = 0;
  if (!ReadU32(length)) {
    return false;
  }
  // Checked before any byte of the text is read, so a stray length word cannot ask for gigabytes;
  // 4000 passes, 4001 fails.
  if (length > kMaxText) {
    return Fail("text of " + std::to_string(length) + " bytes");
  }
  std::vector<uint8_t> bytes;
  if (length > 0 && !Read(length, bytes)) {
    return false;
  }
  text.assign(bytes.begin(), bytes.end());
  return true;
}

std::optional<WireSessionRequest> ServerSide::ReadSessionRequest() {
  WireSessionRequest r;
  uint32_t tag = 0;
  if (!ReadU32(tag)) {
    return std::nullopt;
  }
  if (tag != 2) {
    Fail("tag " + std::to_string(tag) + " instead of the session request");
    return std::nullopt;
  }
  // && runs left to right and stops at the first failure, so the order of the operands is the wire
  // order.
  if (ReadString(r.greeting) && ReadString(r.protocolVersion) && ReadU32(r.bodyVersion) &&
      ReadI32(r.mode) && ReadI32(r.sessionValue) && ReadI32(r.blockLimit) &&
      ReadI32(r.optionValue3) && ReadString(r.streamId) && ReadBool(r.optionFlag1) &&
      ReadBool(r.optionFlag2) && ReadI32(r.optionValue1) && ReadBool(r.optionFlag3) &&
      ReadI32(r.optionValue2)) {
    return r;
  }
  return std::nullopt;
}

std::optional<WireMessage> ServerSide::ReadMessage() {
  WireMessage m;
  if (!ReadU32(m.tag)) {
    return std::nullopt;
  }
  switch (m.tag) {
    case 1:
      return m;
    case 6:
      if (ReadString(m.streamId)) {
        return m;
      }
      return std::nullopt;
    case 4: {
      int32_t count = 0;
      if (!ReadI32(count)) {
        return std::nullopt;
      }
      // The sign must be checked before the cast to size_t, which would turn -1 into a huge count.
      if (count < 0 || count > kMaxPacked) {
        Fail("packed count " + std::to_string(count));
        return std::nullopt;
      }
      if (count > 0 && !Read(static_cast<size_t>(count), m.packed)) {
        return std::nullopt;
      }
      std::vector<uint8_t> date;
      if (!Read(16, date) || !ReadI32(m.extraValue)) {
        return std::nullopt;
      }
      if (Little32(date.data()) != kDateLayout) {
        Fail("date layout word " + std::to_string(Little32(date.data())));
        return std::nullopt;
      }
      // Low byte first: E8 07 gives 0x07E8, the year 2024.
      m.year = static_cast<uint16_t>(date[4] | date[5] << 8);
      m.month = date[6];
      m.day = date[7];
      m.millisecondsInHour = Little32(date.data() + 8);
      m.hour = static_cast<int32_t>(Little32(date.data() + 12));
      return m;
    }
    default:
      // Without a known tag the length of the message is unknown too, so the next one cannot be
      // found.
      Fail("unknown tag " + std::to_string(m.tag));
      return std::nullopt;
  }
}

bool ServerSide::ClientClosed(std::chrono::milliseconds timeout) {
  return PeerClosedWithoutData(fd_.Get(), timeout);
}

}  // namespace sonvik::test
