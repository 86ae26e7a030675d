/*
 * Stores sub-fingerprints held in memory as one fingerprint file. Both Write overloads turn the
 * start time into a CDateTime and hand over to WriteFrom, which cuts the words into whole blocks
 * and sends each through forwarding stage, recorder and sink in that order. The recorder is
 * pointed at the path that CFileReplacement supplies, so the chain has to be closed before Commit.
 * A failure in the chain or in the file handling comes back as the one code kFileWriterIoError.
 */
#include "storage/files/fingerprint_file_writer_imp.h"

#include <cstring>
#include <string>

#include "fingerprint/records/fingerprint_parameters.h"
#include "fingerprint/stages/stage_templates.h"
#include "runtime/files/file_replacement.h"
#include "runtime/time/date_time.h"
#include "storage/blocks/fingerprint_block.h"
#include "storage/error_text.h"
#include "storage/files/fingerprint_file_recorder.h"

namespace sonvik {
namespace {

constexpr uint32_t kWordBytes = 4;
constexpr uint32_t kBlockSubFingerprints = CFingerprintBlock::kSubFingerprints;
constexpr double kMillisecondsPerSecond = 1000.0;
// The recorder finishes the one file at Close, never by a count of blocks.
constexpr uint32_t kNoBlockLimit = 0;

const char* const kErrorTexts[] = {"success", "I/O Error"};

// The end of the chain: the recorder hands it the finished file's name, which nobody needs.
class CFileNameSink : public CSinkStage<std::string> {
 public:
  // Answers kStageOk so that passing on the name does not count as a failure of the chain.
  int32_t OnWrite(const std::string& /*fileName*/) override { return kStageOk; }
};

}  // namespace

// startTime must not be null, as it is dereferenced without a test.
uint32_t CFingerprintFileWriterImp::Write(const uint32_t* subFingerprints, uint32_t byteCount,
                                          int32_t blockLength, const char* fileName,
                                          const TimeStamp* startTime, const char* streamText) {
  return WriteFrom(subFingerprints, byteCount, blockLength, fileName, CDateTime(*startTime),
                   streamText);
}

uint32_t CFingerprintFileWriterImp::Write(const uint32_t* subFingerprints, uint32_t byteCount,
                                          int32_t blockLength, const char* fileName,
                                          const char* streamText) {
  return WriteFrom(subFingerprints, byteCount, blockLength, fileName, CDateTime(), streamText);
}

const char* CFingerprintFileWriterImp::GetErrorText(uint32_t code) {
  return ErrorTextOf(kErrorTexts, code);
}

uint32_t CFingerprintFileWriterImp::WriteFrom(const uint32_t* subFingerprints, uint32_t byteCount,
                                              int32_t blockLength, const char* fileName,
                                              const CDateTime& startTime, const char* streamText) {
  // A block length other than the three-second constant selects the six-second configuration; none
  // is refused.
  const uint32_t configuration = blockLength == static_cast<int32_t>(kThreeSecondConfiguration)
                                     ? kThreeSecondConfiguration
                                     : kSixSecondConfiguration;
  const FingerprintConfiguration& entry = fingerprintConfigurations[configuration];
  // Bytes after the last whole word are ignored: 1030 bytes give 257 words and leave 2 bytes out.
  const uint32_t count = byteCount / kWordBytes;
  // Less than one block makes no file, and leaves alone one that stands there.
  if (count < kBlockSubFingerprints) return kFileWriterOk;

  // The recorder writes the file beside its name, which it takes only when whole.
  CFileReplacement file;
  // Nothing is open yet at this point, so a failure can return without closing stages.
  if (!file.Begin(fileName)) return kFileWriterIoError;
  CForwardingStage<CFingerprintBlock> input;
  CFingerprintFileRecorder recorder(std::string(), configuration, kNoBlockLimit);
  CFileNameSink sink;
  input.SetNext(&recorder);
  recorder.SetNext(&sink);
  recorder.SetFileName(file.Path());
  recorder.SetUseCurrentTime(false);
  // The first failing Open skips those after it, yet all three stages are closed, so Close must
  // accept a stage that was not opened.
  if (input.Open() != kStageOk || recorder.Open() != kStageOk || sink.Open() != kStageOk) {
    input.Close();
    recorder.Close();
    sink.Close();
    return kFileWriterIoError;
  }

  // Every block carries the time of the stream's first sub-fingerprint.
  CFingerprintBlock block;
  block.streamId = streamText;
  block.timeStamp = startTime;
  // The configuration's first time is in seconds; the cast drops a fraction of a millisecond, so
  // 0.2505 s would add 250 ms.
  block.timeStamp.AddMilliseconds(
      static_cast<int>(static_cast<double>(entry.firstTime) * kMillisecondsPerSecond));
  // Seconds covered by one block, the same for each block and therefore set once before the loop.
  block.span = kBlockSubFingerprints * static_cast<double>(entry.hopSeconds);

  int32_t written = kStageOk;
  // The test on the block's end keeps the copy inside the input and leaves out a last partial
  // block: two and a half blocks of words write two. A failed write ends the loop.
  for (uint32_t first = 0; first + kBlockSubFingerprints <= count && written == kStageOk;
       first += kBlockSubFingerprints) {
    // Only the words change from block to block; stream id, time and span stay as set above.
    std::memcpy(block.words, subFingerprints + first, kBlockSubFingerprints * kWordBytes);
    written = input.Write(block);
  }

  input.Close();
  // The recorder's result is kept because the file is finished here, so an error may show only
  // after the last successful Write.
  const int32_t finished = recorder.Close();
  sink.Close();
  // The order of the tests matters: Commit is not reached unless the writes and the recorder's
  // Close succeeded.
  return written == kStageOk && finished == kStageOk && file.Commit() ? kFileWriterOk
                                                                      : kFileWriterIoError;
}

}  // namespace sonvik
