#pragma once

#include <cstdint>
#include <string>

#include "runtime/streams/serializable.h"
#include "runtime/time/date_time.h"

namespace sonvik {

/// The header record at the start of a `.fp` file: the magic "FPF", the format version, the code
/// table and block length of the block stream that follows, the stream id of the recording, its
/// date and the seconds one block covers. docs/formats.md gives the bytes.
///
/// The library writes version 0x0500 and reads 0x0300, 0x0400 and 0x0500; only 0x0500 ends with
/// the trailer word. A plain record; one object is used by one thread at a time.
class CFingerprintFileHeader : public CSerializable {
 public:
  static constexpr uint8_t kMagic[4] = {'F', 'P', 'F', 0};
  static constexpr uint16_t kVersion3 = 0x0300;
  static constexpr uint16_t kVersion4 = 0x0400;
  static constexpr uint16_t kVersion5 = 0x0500;
  /// The version this library writes, whatever `version` holds.
  static constexpr uint16_t kWrittenVersion = kVersion5;
  static constexpr uint32_t kTrailer = 0x00010001;
  /// The longest stream id a header holds.
  static constexpr uint16_t kMaxNameLength = 260;
  /// The block length of a new header: blocks of the 3-second stream.
  static constexpr uint32_t kDefaultBlockLength = 3;

  /// Valid, the magic, version 0x0500, the built-in code table's id, block length 3, no name,
  /// date 0001-01-01 00:00:00.000, span 0, the trailer.
  CFingerprintFileHeader();
  CFingerprintFileHeader(const CFingerprintFileHeader&) = default;
  CFingerprintFileHeader& operator=(const CFingerprintFileHeader&) = default;
  ~CFingerprintFileHeader() override = default;

  /// Writes the header in file order. A failure stays in the writer.
  void Serialize(CBinaryWriter& writer) const override;

  /// Reads a header of version 0x0300, 0x0400 or 0x0500 and stops at the first problem: a stream
  /// failure, another magic, another version, or a name length over kMaxNameLength (the last
  /// three reported to the reader as malformed data). The header is then not valid, and the members
  /// after the failing one keep their values. The code table id, the block length and the trailer
  /// are read unchecked. The name kept is the stored bytes up to the first zero byte, while the
  /// name length keeps the stored value.
  void Deserialize(CBinaryReader& reader) override;

  // The checks; each is false when the header is not valid.
  bool IsMagicValid() const;
  bool IsVersionSupported() const;
  /// Also true, valid or not, for a version below 0x0500, which has no trailer.
  bool IsTrailerValid() const;
  /// The id is that of the process-wide code table.
  bool IsCodeTableValid() const;
  bool IsNameValid() const;

  /// Keeps at most the first kMaxNameLength characters and sets the name length to what it kept.
  void SetName(const std::string& name);
  void SetCodeTableId(uint32_t id) { codeTableId_ = id; }
  void SetBlockLength(uint32_t blockLength) { blockLength_ = blockLength; }
  void SetDateTime(const CDateTime& dateTime) { dateTime_ = dateTime; }
  void SetSpan(double span) { span_ = span; }

  bool IsValid() const { return valid_; }
  uint16_t GetVersion() const { return version_; }
  uint32_t GetCodeTableId() const { return codeTableId_; }
  uint32_t GetBlockLength() const { return blockLength_; }
  uint16_t GetNameLength() const { return nameLength_; }
  const std::string& GetName() const { return name_; }
  const CDateTime& GetDateTime() const { return dateTime_; }
  double GetSpan() const { return span_; }
  uint32_t GetTrailer() const { return trailer_; }

 private:
  /// The reading steps; false at the first problem.
  bool Read(CBinaryReader& reader);

  bool valid_ = true;
  uint8_t magic_[4] = {'F', 'P', 'F', 0};
  uint16_t version_ = kWrittenVersion;
  uint32_t codeTableId_;
  uint32_t blockLength_ = kDefaultBlockLength;
  uint16_t nameLength_ = 0;
  std::string name_;
  CDateTime dateTime_;
  double span_ = 0.0;
  uint32_t trailer_ = kTrailer;
};

}  // namespace sonvik
