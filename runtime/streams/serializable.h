#pragma once

namespace sonvik {

class CBinaryReader;
class CBinaryWriter;

/// Base of every record that travels through a binary stream (a socket message, a file header).
/// The record writes and reads its own fields, in a fixed order, through the stream interfaces
/// only; the encoding of each field belongs to the streams.
class CSerializable {
 public:
  virtual ~CSerializable() = default;

  /// Writes the record's fields to `writer`. Reports nothing: a failure stays in the writer's
  /// status, which the caller tests after the record is written.
  virtual void Serialize(CBinaryWriter& writer) const = 0;

  /// Reads the record's fields from `reader`. Reports nothing: a failure stays in the reader's
  /// status (`CBinaryReader::IsOk`). A record that finds a field out of its range calls
  /// `CBinaryReader::ReportMalformedData` and reads no further. Fields read before a failure keep
  /// what arrived; the rest keep their former values.
  virtual void Deserialize(CBinaryReader& reader) = 0;
};

}  // namespace sonvik
