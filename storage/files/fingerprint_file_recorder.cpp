#include "storage/files/fingerprint_file_recorder.h"

#include <ace/Guard_T.h>

#include "fingerprint/coding/coded_stream.h"
#include "fingerprint/coding/default_fingerprint_code_table.h"
#include "runtime/text/bounded_printf.h"
#include "storage/files/file_open_failed_listener.h"
#include "storage/files/file_progress_listener.h"
#include "storage/files/fingerprint_file_header.h"

namespace sonvik {
namespace {

constexpr int kHalfBlock = CFingerprintBlock::kSubFingerprints;
constexpr float kFullPercent = 100.0f;
// After the last block: the partial word, padded with zero bits, and the extra word.
constexpr size_t kTailWords = 2;
constexpr const char* kNameSuffix = ".fp";
constexpr char kTakenNameMark = '_';

using Guard = ACE_Guard<ACE_Token>;

// The stream id as it may stand in a file name: path separators and NULs would leave the
// directory or cut the name, so they become "_".
std::string NameSafe(const std::string& streamId) {
  std::string safe = streamId;
  for (char& c : safe) {
    if (c == '/' || c == '\\' || c == '\0') c = kTakenNameMark;
  }
  return safe;
}

// "<directory>/<stream id>_YYYY-MM-DD_HH-MM-SS.fp".
std::string GeneratedName(const std::string& directory, const std::string& streamId,
                          const CDateTime& date) {
  char stamp[64];
  const CTimeOfDay& time = date.GetTime();
  BoundedPrintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d", date.GetYear(),
                date.GetMonth(), date.GetDay(), time.GetHours(), time.GetMinutes(),
                time.GetSeconds());
  return directory + "/" + NameSafe(streamId) + "_" + stamp + kNameSuffix;
}

}  // namespace

CFingerprintFileRecorder::CFingerprintFileRecorder(const std::string& directory,
                                                   uint32_t blockLength, uint32_t blocksPerFile)
    : coderA_(GetFingerprintCodeTable()),
      coderB_(GetFingerprintCodeTable()),
      path_(directory),
      blocksPerFile_(blocksPerFile),
      blockLength_(blockLength) {}

CFingerprintFileRecorder::~CFingerprintFileRecorder() {
  FinishFile(false);
}

template <typename Set>
int32_t CFingerprintFileRecorder::SetWhileClosed(Set set) {
  Guard guard(token_);
  if (state_ != kStageClosed) return kStageWrongState;
  set();
  return kStageOk;
}

int32_t CFingerprintFileRecorder::SetUseCurrentTime(bool useCurrentTime) {
  return SetWhileClosed([&] { useCurrentTime_ = useCurrentTime; });
}

int32_t CFingerprintFileRecorder::SetDirectory(const std::string& directory) {
  return SetWhileClosed([&] {
    path_ = directory;
    generatedNames_ = true;
  });
}

int32_t CFingerprintFileRecorder::SetFileName(const std::string& fileName) {
  return SetWhileClosed([&] {
    path_ = fileName;
    generatedNames_ = false;
  });
}

int32_t CFingerprintFileRecorder::SetBlockLength(uint32_t blockLength) {
  return SetWhileClosed([&] { blockLength_ = blockLength; });
}

int32_t CFingerprintFileRecorder::SetBlocksPerFile(uint32_t blocksPerFile) {
  return SetWhileClosed([&] { blocksPerFile_ = blocksPerFile; });
}

int32_t CFingerprintFileRecorder::SetProgressListener(CFileProgressListener* listener) {
  return SetWhileClosed([&] { progressListener_ = listener; });
}

int32_t CFingerprintFileRecorder::SetOpenFailedListener(CFileOpenFailedListener* listener) {
  return SetWhileClosed([&] { openFailedListener_ = listener; });
}

int32_t CFingerprintFileRecorder::Open() {
  Guard guard(token_);
  if (state_ != kStageClosed) return kStageWrongState;
  state_ = kStageOpen;
  return kStageOk;
}

int32_t CFingerprintFileRecorder::Close() {
  Guard guard(token_);
  const int32_t result = FinishFile(true);
  Reset();
  lastFileName_.clear();
  state_ = kStageClosed;
  return result;
}

int32_t CFingerprintFileRecorder::Flush() {
  Guard guard(token_);
  const int32_t result = FinishFile(true);
  Reset();
  lastFileName_.clear();
  const int32_t next = next_ != nullptr ? next_->Flush() : kStageOk;
  return result != kStageOk ? result : next;
}

int32_t CFingerprintFileRecorder::Notify(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return next_ != nullptr ? next_->Notify(a, b, c, d) : kStageOk;
}

int32_t CFingerprintFileRecorder::Report(uint32_t a, uint32_t b, uint32_t c) {
  return next_ != nullptr ? next_->Report(a, b, c) : kStageOk;
}

int32_t CFingerprintFileRecorder::Process(const CFingerprintBlock& block,
                                          std::string& /*fileName*/) {
  Guard guard(token_);
  if (state_ != kStageOpen) return kStageWrongState;
  if (!fileOpen_) {
    const int32_t opened = OpenFile(block);
    if (opened != kStageOk) return opened;
  }
  CodeBlock(block);
  if (!WriteWholeWords()) return AbandonFile();

  if (generatedNames_ && blocksPerFile_ > 0) {
    ++blockCount_;
    if (progressListener_ != nullptr) {
      progressListener_->Progress(static_cast<float>(blockCount_) /
                                  static_cast<float>(blocksPerFile_) * kFullPercent);
    }
    if (blockCount_ == blocksPerFile_) {
      const int32_t finished = FinishFile(true);
      Reset();
      return finished;
    }
  } else {
    file_.Flush();
    if (!file_.IsOk()) return AbandonFile();
  }
  return kStageOk;
}

int32_t CFingerprintFileRecorder::OpenFile(const CFingerprintBlock& block) {
  const CDateTime date = useCurrentTime_ ? CDateTime::Now() : block.timeStamp;
  std::string name = path_;
  const COutputFile::CreateResult created =
      generatedNames_ ? CreateGeneratedFile(block.streamId, date, name) : file_.Create(name, false);
  if (created != COutputFile::CreateResult::kCreated) {
    if (openFailedListener_ != nullptr) openFailedListener_->FileOpenFailed(name.c_str());
    return kRecorderFileError;
  }
  currentFileName_ = name;
  fileOpen_ = true;

  CFingerprintFileHeader header;
  header.SetName(block.streamId);
  header.SetDateTime(date);
  header.SetSpan(block.span);
  header.SetBlockLength(blockLength_);
  header.Serialize(writer_);
  return kStageOk;
}

COutputFile::CreateResult CFingerprintFileRecorder::CreateGeneratedFile(const std::string& streamId,
                                                                        const CDateTime& date,
                                                                        std::string& name) {
  name = GeneratedName(path_, streamId, date);
  // A second file within the same second follows the previous one's name.
  if (lastFileName_.find(name) != std::string::npos) {
    name = lastFileName_ + kTakenNameMark;
  }
  for (;;) {
    if (name.size() > kMaxRecordingNameLength) return COutputFile::CreateResult::kFailed;
    lastFileName_ = name;
    const COutputFile::CreateResult created = file_.Create(name, true);
    if (created != COutputFile::CreateResult::kExists) return created;
    name += kTakenNameMark;
  }
}

void CFingerprintFileRecorder::CodeBlock(const CFingerprintBlock& block) {
  const auto extraValue = static_cast<uint32_t>(block.extraValue);
  uint32_t* out = buffer_.data();
  bitPosition_ +=
      static_cast<uint32_t>(coderA_.EncodeAt(block.words, kHalfBlock, out, bitPosition_));
  bitPosition_ += static_cast<uint32_t>(coderA_.EncodeAt(&extraValue, 1, out, bitPosition_));
  bitPosition_ += static_cast<uint32_t>(
      coderB_.EncodeAt(block.words + kHalfBlock, kHalfBlock, out, bitPosition_));
}

bool CFingerprintFileRecorder::WriteWholeWords() {
  const uint32_t whole = bitPosition_ / kStreamWordBits;
  file_.Write(buffer_.data(), whole * sizeof(uint32_t));
  buffer_[0] = buffer_[whole];
  bitPosition_ %= kStreamWordBits;
  return file_.IsOk();
}

int32_t CFingerprintFileRecorder::FinishFile(bool announce) {
  if (!fileOpen_) return kStageOk;
  if (bitPosition_ > 0) {
    buffer_[1] = 0;
    file_.Write(buffer_.data(), kTailWords * sizeof(uint32_t));
  }
  const bool written = file_.Close();
  fileOpen_ = false;
  if (!written) return kRecorderFileError;
  if (!announce) return kStageOk;
  if (next_ != nullptr) {
    output_ = currentFileName_;
    next_->Write(output_);
  }
  if (progressListener_ != nullptr) {
    if (blocksPerFile_ > 0 && blockCount_ < blocksPerFile_) {
      progressListener_->Progress(kFullPercent);
    }
    progressListener_->FileFinished(currentFileName_.c_str());
  }
  return kStageOk;
}

int32_t CFingerprintFileRecorder::AbandonFile() {
  file_.Close();
  Reset();
  return kRecorderFileError;
}

void CFingerprintFileRecorder::Reset() {
  coderA_.Reset();
  coderB_.Reset();
  bitPosition_ = 0;
  blockCount_ = 0;
  fileOpen_ = false;
}

}  // namespace sonvik
