#pragma once

#include <cstdint>

class TimeStamp;

namespace sonvik {

// Result codes of CFingerprintFileWriter::Write; GetErrorText gives a text for each.
inline constexpr uint32_t kFileWriterOk = 0;
inline constexpr uint32_t kFileWriterIoError = 1;

/// Writes an array of raw sub-fingerprints into one `.fp` file in a single call. Made by
/// CreateFingerprintFileWriter and freed by DestroyFingerprintFileWriter
/// (fingerprint_file_writer_factory.h). The writer keeps no state; one object is used by one
/// thread at a time.
class CFingerprintFileWriter {
 public:
  virtual ~CFingerprintFileWriter() = default;

  /// Cuts the `byteCount` / 4 sub-fingerprints at `subFingerprints` into blocks of 256 (the words
  /// after the last whole block are dropped) and records them into the file `fileName`, used as
  /// given. `blockLength` 3 selects the 3-second stream's timing, any other value the 6-second
  /// stream's (header block length 6). Every block carries the stream id `streamText`, the time
  /// stamp `startTime` plus the first sub-fingerprint's time, and the span of 256
  /// sub-fingerprints; the file is dated from it. Less than one block writes no file and leaves
  /// a file of that name as it was.
  ///
  /// The file is written whole beside its name and renamed into place only then
  /// (runtime/files/file_replacement.h): no reader ever sees a part of it, which the format could
  /// not tell from a shorter file. What a write in place gave holds: a file that the caller may
  /// not write is refused and kept; a file it replaces keeps its permission bits, and its owner
  /// and group where the caller may set them (a privileged caller keeps both, another the group
  /// it belongs to); a new one gets 0666 less the umask. A link is followed, through every link
  /// in a row, and the file it names written, made where it names none yet; the link stays. A
  /// name that is no regular file (a pipe, a device) is written in place. Any name that the
  /// folder takes works.
  ///
  /// What the caller needs beyond a write in place: room for the old and the new file at once;
  /// the right to make files in the folder and to replace the file there (a sticky folder, like
  /// /tmp, refuses to let another user's file be replaced). The file is a new one: another name
  /// (hard link) of the old file keeps the old contents, and the old file's own ACL entries stay
  /// with it. A process that ends during the call leaves the target as it was, and may leave the
  /// temporary file beside it, named `fileName` (cut where the folder's longest name would be
  /// passed), a "." and six more characters.
  ///
  /// kFileWriterIoError when the file may not be written, or cannot be created, written, flushed,
  /// closed, synced or put in place (a missing folder, a full disk): the file of that name is then
  /// as it was, or absent as it was, and nothing is left beside it. Else kFileWriterOk. Every
  /// pointer must be valid; `startTime` is read through its getters during the call.
  virtual uint32_t Write(const uint32_t* subFingerprints, uint32_t byteCount, int32_t blockLength,
                         const char* fileName, const TimeStamp* startTime,
                         const char* streamText) = 0;
  /// The same with the start time 0001-01-01 00:00:00.0.
  virtual uint32_t Write(const uint32_t* subFingerprints, uint32_t byteCount, int32_t blockLength,
                         const char* fileName, const char* streamText) = 0;

  /// A static text for `code`; "an undefined error occurred" for any other value.
  virtual const char* GetErrorText(uint32_t code) = 0;
};

}  // namespace sonvik
