#include "storage/files/fingerprint_file_header.h"

#include <cstring>

#include "fingerprint/coding/default_fingerprint_code_table.h"
#include "runtime/streams/binary_reader.h"
#include "runtime/streams/binary_writer.h"

namespace sonvik {
namespace {

uint32_t ProcessCodeTableId() {
  return GetFingerprintCodeTable()->GetTable()[0];
}

bool IsReadableVersion(uint16_t version) {
  return version == CFingerprintFileHeader::kVersion3 ||
         version == CFingerprintFileHeader::kVersion4 ||
         version == CFingerprintFileHeader::kVersion5;
}

}  // namespace

CFingerprintFileHeader::CFingerprintFileHeader() : codeTableId_(ProcessCodeTableId()) {}

void CFingerprintFileHeader::Serialize(CBinaryWriter& writer) const {
  const uint16_t version = kWrittenVersion;
  writer.WriteBytes(magic_, sizeof magic_, true);
  writer.WriteBytes(&version, sizeof version, true);
  writer.WriteUInt32(codeTableId_);
  writer.WriteUInt32(blockLength_);
  writer.WriteBytes(&nameLength_, sizeof nameLength_, true);
  // A name read up to a zero byte is shorter than its stored length; the rest is written as zeros.
  std::string stored = name_;
  stored.resize(nameLength_, '\0');
  writer.WriteBytes(stored.data(), nameLength_, true);
  dateTime_.Serialize(writer);
  writer.WriteDouble(span_);
  writer.WriteBytes(&trailer_, sizeof trailer_, true);
}

void CFingerprintFileHeader::Deserialize(CBinaryReader& reader) {
  valid_ = false;
  if (Read(reader) && reader.IsOk()) valid_ = true;
}

bool CFingerprintFileHeader::Read(CBinaryReader& reader) {
  reader.ReadBytes(magic_, sizeof magic_, true);
  if (!reader.IsOk()) return false;
  if (std::memcmp(magic_, kMagic, sizeof kMagic) != 0) {
    reader.ReportMalformedData();
    return false;
  }
  reader.ReadBytes(&version_, sizeof version_, true);
  if (!reader.IsOk()) return false;
  if (!IsReadableVersion(version_)) {
    reader.ReportMalformedData();
    return false;
  }
  reader.ReadUInt32(codeTableId_);
  reader.ReadUInt32(blockLength_);
  reader.ReadBytes(&nameLength_, sizeof nameLength_, true);
  if (!reader.IsOk()) return false;
  if (nameLength_ > kMaxNameLength) {
    reader.ReportMalformedData();
    return false;
  }
  char stored[kMaxNameLength] = {};
  reader.ReadBytes(stored, nameLength_, true);
  if (!reader.IsOk()) return false;
  name_.assign(stored, strnlen(stored, nameLength_));
  dateTime_.Deserialize(reader);
  reader.ReadDouble(span_);
  if (version_ >= kVersion5) {
    reader.ReadBytes(&trailer_, sizeof trailer_, true);
  }
  return reader.IsOk();
}

bool CFingerprintFileHeader::IsMagicValid() const {
  return valid_ && std::memcmp(magic_, kMagic, sizeof kMagic) == 0;
}

bool CFingerprintFileHeader::IsVersionSupported() const {
  return valid_ && IsReadableVersion(version_);
}

bool CFingerprintFileHeader::IsTrailerValid() const {
  return version_ < kVersion5 || (valid_ && trailer_ == kTrailer);
}

bool CFingerprintFileHeader::IsCodeTableValid() const {
  return valid_ && codeTableId_ == ProcessCodeTableId();
}

bool CFingerprintFileHeader::IsNameValid() const {
  return valid_ && nameLength_ <= kMaxNameLength;
}

void CFingerprintFileHeader::SetName(const std::string& name) {
  name_ = name.substr(0, kMaxNameLength);
  nameLength_ = static_cast<uint16_t>(name_.size());
}

}  // namespace sonvik
