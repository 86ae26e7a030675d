#pragma once

// The server's side of the fingerprint server protocol for the tests, written from the byte layout
// alone: it decodes what the client sends and encodes what it replies with code of its own, so
// that a fault in the client's message classes cannot hide in a matching fault here.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/loopback_socket.h"

namespace sonvik::test {

/// Little-endian field encoding, for the bytes a test server sends.
class WireBuilder {
 public:
  WireBuilder& U32(uint32_t value);
  WireBuilder& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
  WireBuilder& F32(float value);
  WireBuilder& Bool(bool value) { return U32(value ? 0xFAB1FAB2u : 0xBAD1BAD2u); }
  WireBuilder& String(const std::string& text);
  WireBuilder& Raw(const std::vector<uint8_t>& bytes);
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

/// One match as the server writes it.
struct WireMatch {
  float offset = 0.0f;
  float score = 1.0f;
  uint32_t songLow = 0;
  uint32_t songHigh = 0;
  bool hasMetaData = false;
  std::string text1, text2, text3;
};

std::vector<uint8_t> SessionReplyBytes(int32_t status);
std::vector<uint8_t> IdentificationReplyBytes(const std::vector<WireMatch>& matches);

/// The session request as it arrived: the header's two texts and the body's eleven fields.
struct WireSessionRequest {
  std::string greeting;
  std::string protocolVersion;
  uint32_t bodyVersion = 0;
  int32_t mode = 0, sessionValue = 0, blockLimit = 0, optionValue3 = 0;
  std::string streamId;
  bool optionFlag1 = false, optionFlag2 = false;
  int32_t optionValue1 = 0;
  bool optionFlag3 = false;
  int32_t optionValue2 = 0;
};

/// A client message as it arrived: tag 1 (nothing more), 4 (packed bytes, time stamp, extra
/// value) or 6 (stream id).
struct WireMessage {
  uint32_t tag = 0;
  std::string streamId;
  std::vector<uint8_t> packed;
  uint16_t year = 0;
  uint8_t month = 0, day = 0;
  uint32_t millisecondsInHour = 0;
  int32_t hour = 0;
  int32_t extraValue = 0;
};

/// One accepted connection, read with a time-out for each read. A read that fails (the client
/// closed, the time ran out, a field out of its range) gives nothing and says why in `Error`.
class ServerSide {
 public:
  explicit ServerSide(UniqueFd fd, std::chrono::milliseconds timeout = 5000ms)
      : fd_(std::move(fd)), timeout_(timeout) {}

  bool IsValid() const { return fd_.IsValid(); }
  int Fd() const { return fd_.Get(); }

  std::optional<WireSessionRequest> ReadSessionRequest();
  std::optional<WireMessage> ReadMessage();
  /// Exactly `count` bytes, or fewer when the client closed or the time ran out.
  std::vector<uint8_t> ReadRaw(size_t count) { return ReceiveBytes(fd_.Get(), count, timeout_); }
  /// True when the client closed without sending anything more.
  bool ClientClosed(std::chrono::milliseconds timeout = 5000ms);

  bool Send(const std::vector<uint8_t>& bytes) { return SendAll(fd_.Get(), bytes); }
  void Close() { fd_.Reset(); }
  /// Closes with a reset.
  void Reset() { AbortConnection(fd_); }

  const std::string& Error() const { return error_; }

 private:
  bool Read(size_t count, std::vector<uint8_t>& out);
  bool ReadU32(uint32_t& value);
  bool ReadI32(int32_t& value);
  bool ReadBool(bool& value);
  bool ReadString(std::string& text);
  bool Fail(const std::string& why);

  UniqueFd fd_;
  std::chrono::milliseconds timeout_;
  std::string error_;
};

}  // namespace sonvik::test
