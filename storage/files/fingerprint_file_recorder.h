#pragma once

#include <ace/Token.h>

#include <array>
#include <cstdint>
#include <string>

#include "fingerprint/coding/fingerprint_encoder.h"
#include "fingerprint/stages/stage_templates.h"
#include "storage/blocks/fingerprint_block.h"
#include "storage/files/file_binary_writer.h"
#include "storage/files/output_file.h"

namespace sonvik {

class CFileOpenFailedListener;
class CFileProgressListener;

/// Result of a recorder operation that could not create, write, flush or close its file.
inline constexpr int32_t kRecorderFileError = 3;

/// The longest file name the recorder uses, in characters.
inline constexpr size_t kMaxRecordingNameLength = 511;

/// A stage that records fingerprint blocks into `.fp` files (docs/formats.md) and writes the name
/// of each finished file to its next stage.
///
/// The first block opens a file and writes its header from that block; every block is then coded
/// into the file's bit stream. With generated names (a directory given) the file is named from the
/// directory, the stream id and the date, and with blocks per file above 0 a file is finished
/// after that many blocks; with a fixed name (SetFileName) all blocks go to that file, flushed
/// after each block. Close and Flush finish the current file. A file is finished by writing the
/// stream's last partial word and one extra word, closing it, handing its name to the next stage,
/// and telling the progress listener.
///
/// Generated names never replace a file: the stream id's path separators and NULs become "_" in
/// the name (the header keeps the true id), and a name already taken, by the previous file or on
/// disk, gets "_" appended until it is free. A fixed name replaces its file.
///
/// Every setter, Open, Close, Flush and Process hold the recorder's recursive lock, also while they
/// call the listeners and the next stage; any thread may call them. The listeners are not owned.
/// The next stage is optional.
class CFingerprintFileRecorder : public CFilterStage<CFingerprintBlock, std::string> {
 public:
  /// Closed, generated names in `directory`, the current time for names and headers, no
  /// listeners. `blocksPerFile` 0 means no limit.
  CFingerprintFileRecorder(const std::string& directory, uint32_t blockLength,
                           uint32_t blocksPerFile);
  CFingerprintFileRecorder(const CFingerprintFileRecorder&) = delete;
  CFingerprintFileRecorder& operator=(const CFingerprintFileRecorder&) = delete;
  /// Completes an open file (its last bits and the extra word) and closes it, calling no listener
  /// and no next stage.
  ~CFingerprintFileRecorder() override;

  // Setters: allowed while the stage is closed; they return kStageWrongState, changing nothing,
  // while it is open, else kStageOk.
  /// On: files are named and dated from the clock; off: from the first block's time stamp.
  int32_t SetUseCurrentTime(bool useCurrentTime);
  /// Generated names in `directory`.
  int32_t SetDirectory(const std::string& directory);
  /// Every block into the file `fileName`, used as given.
  int32_t SetFileName(const std::string& fileName);
  /// Written into each header as given (3 or 6 in use).
  int32_t SetBlockLength(uint32_t blockLength);
  int32_t SetBlocksPerFile(uint32_t blocksPerFile);
  int32_t SetProgressListener(CFileProgressListener* listener);
  int32_t SetOpenFailedListener(CFileOpenFailedListener* listener);

  /// Closed to open; kStageWrongState when not closed. Keeps what the recorder holds.
  int32_t Open() override;
  /// Finishes the current file, forgets the previous file's name and closes the stage.
  /// kRecorderFileError, the file not announced, when its end could not be written or closed.
  int32_t Close() override;
  /// Finishes the current file and forgets the previous file's name, then flushes the next stage
  /// (the stage stays open). kRecorderFileError as Close, else the next stage's result.
  int32_t Flush() override;
  /// Passed to the next stage, when there is one.
  int32_t Notify(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override;
  int32_t Report(uint32_t a, uint32_t b, uint32_t c) override;

  /// Records `block`. kStageWrongState when the stage is not open. kRecorderFileError when the file
  /// cannot be created (after telling the open-failed listener; the block is not recorded) or
  /// written; a file that fails is closed and not announced, and the next block starts a new one.
  int32_t Process(const CFingerprintBlock& block, std::string& fileName) override;

 private:
  /// The coded bits of one block (at most 32863 with a carried partial word) and the word the
  /// coder moves into after them.
  static constexpr size_t kBufferWords = 1152;

  int32_t OpenFile(const CFingerprintBlock& block);
  /// Chooses a generated name that no file has yet and creates it.
  COutputFile::CreateResult CreateGeneratedFile(const std::string& streamId, const CDateTime& date,
                                                std::string& name);
  void CodeBlock(const CFingerprintBlock& block);
  /// Writes the whole words of the buffer and keeps the partial one; false when the file failed.
  bool WriteWholeWords();
  /// Ends and closes an open file; with `announce`, hands its name on and tells the listener.
  /// kRecorderFileError, announcing nothing, when the file failed.
  int32_t FinishFile(bool announce);
  /// Closes a file that failed, without announcing it, and resets.
  int32_t AbandonFile();
  /// Coders to their first-word state, no bits pending, no block counted, no file open.
  void Reset();
  /// Runs `set` when the stage is closed.
  template <typename Set>
  int32_t SetWhileClosed(Set set);

  CFingerprintEncoder coderA_;
  CFingerprintEncoder coderB_;
  CFileProgressListener* progressListener_ = nullptr;
  CFileOpenFailedListener* openFailedListener_ = nullptr;
  uint32_t bitPosition_ = 0;
  std::array<uint32_t, kBufferWords> buffer_{};
  std::string path_;
  std::string currentFileName_;
  std::string lastFileName_;
  COutputFile file_;
  CFileBinaryWriter writer_{&file_};
  bool fileOpen_ = false;
  uint32_t blocksPerFile_;
  uint32_t blockCount_ = 0;
  uint32_t blockLength_;
  bool useCurrentTime_ = true;
  bool generatedNames_ = true;
  ACE_Token token_;
};

}  // namespace sonvik
