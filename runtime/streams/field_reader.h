#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/streams/binary_reader.h"
#include "runtime/streams/communication_status.h"

namespace sonvik {

/// The one home of the field decoding and of the sticky status on the reading side. A concrete
/// reader supplies only where the bytes come from. The status starts at success; the first failure
/// stays for the life of the object and every later read does nothing.
class CFieldReader : public CBinaryReader {
 public:
  void ReadUInt64(uint64_t& value) override;
  void ReadBytes(void* data, uint32_t length, bool withLength) override;
  void ReadBool(bool& value) override;
  void ReadString(std::string& text) override;
  void ReadDouble(double& value) override;
  void ReadFloat(float& value) override;
  void ReadUInt32(uint32_t& value) override;
  void ReadInt32(int32_t& value) override;
  void ReadUInt16(uint16_t& value) override;
  void ReadUInt8(uint8_t& value) override;
  bool IsOk() const override { return status_ == kCommunicationSuccess; }
  void ReportMalformedData() override { Fail(kCommunicationMalformedData); }

  CommunicationStatus GetError() const { return status_; }

 protected:
  /// Moves `size` (> 0) bytes into `destination`, which holds them; returns success or the failure.
  /// On a failure the bytes that arrived stay at the start of `destination`. Called only while the
  /// status is success.
  virtual CommunicationStatus ReceiveField(void* destination, size_t size) = 0;

 private:
  void Receive(void* destination, size_t size);
  void Fail(CommunicationStatus status);

  CommunicationStatus status_ = kCommunicationSuccess;
};

}  // namespace sonvik
