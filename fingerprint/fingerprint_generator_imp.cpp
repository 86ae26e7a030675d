/*
 * Builds one processing chain and runs all streams of the generator through it. Write pushes audio
 * into source_, from where it passes the resampler and the splitter to both fingerprinters, whose
 * words the collectors put into streamA_ and streamB_; with chroma on, the extractor listens to
 * fingerprinter A. GetFingerprint and GetUncompressedFingerprint end the stream through EndStream
 * and then read the two vectors, while GetChroma draws on the extractor and leaves the stream
 * running. Start must come before Write and before either ending call. Lost audio is remembered in
 * streamLost_ and chromaLost_, which later calls check before they use any data.
 */
#include "fingerprint/fingerprint_generator_imp.h"

#include <new>
#include <utility>

#include "fingerprint/chroma/chroma_blob.h"
#include "fingerprint/chroma/chroma_extractor.h"
#include "fingerprint/records/chroma_data.h"
#include "fingerprint/records/compressed_fingerprint.h"
#include "fingerprint/records/fingerprint_parameters.h"
#include "fingerprint/records/uncompressed_fingerprint.h"
#include "fingerprint/stages/band_energy_fingerprinter.h"

namespace sonvik {
namespace {

constexpr float kResamplerSpeed = 1.0f;
constexpr int32_t kWeakBits = 8;
constexpr uint8_t kRandomMode = kRandomCongruential;
// Room for about 348 seconds of each stream before the vectors grow.
constexpr size_t kReservedThreeSecondWords = 30000;
constexpr size_t kReservedSixSecondWords = 15000;
constexpr double kPercent = 100.0;
constexpr double kUnknownSilence = -1.0;
constexpr uint32_t kBytesPerChromaValue = 2;

struct ErrorText {
  int32_t code;
  const char* text;
};
constexpr ErrorText kErrorTexts[] = {
    {kGeneratorOk, "success"},
    {kGeneratorFormatRefused, "format of audio provided is not supported"},
    {kGeneratorNotStarted, "fingerprinting not started; call Start()"},
    {kGeneratorAlreadyStarted, "fingerprinting already started; call has no effect"},
    {kGeneratorNoFingerprintFlag, "fingerprinting flag is not set; can't get fingerprint data"},
    {kGeneratorNoChromaFlag, "chroma flag is not set; can't get chroma data"},
    {kGeneratorNoMemory, "not enough memory"},
};
constexpr const char* kUndefinedErrorText = "an undefined error occurred";

}  // namespace

void CFingerprintGeneratorImp::FingerprinterDeleter::operator()(
    CFingerprinter* fingerprinter) const {
  DestroyFingerprinter(&fingerprinter);
}

CFingerprintGeneratorImp::FingerprinterOwner CFingerprintGeneratorImp::MakeFingerprinter(
    uint32_t configuration) {
  FingerprinterOwner fingerprinter(CreateFingerprinter(configuration, kWeakBits, kRandomMode));
  // Throwing here makes the constructor fail as a whole, so the chain is never wired with a null
  // fingerprinter.
  if (!fingerprinter) throw std::bad_alloc();
  return fingerprinter;
}

CFingerprintGeneratorImp::CFingerprintGeneratorImp() : CFingerprintGeneratorImp(true, false) {}

CFingerprintGeneratorImp::CFingerprintGeneratorImp(bool fingerprint, bool chroma)
    : resampler_(kResamplerSpeed),
      splitter_(false),
      fingerprinterA_(MakeFingerprinter(kThreeSecondConfiguration)),
      fingerprinterB_(MakeFingerprinter(kSixSecondConfiguration)),
      collectorA_(&streamA_),
      collectorB_(&streamB_),
      fingerprint_(fingerprint),
      chroma_(chroma) {
  // The stages hold plain pointers to one another and to members of this object, which is why the
  // generator can be neither copied nor assigned.
  source_.SetNext(&resampler_);
  resampler_.SetNext(&splitter_);
  splitter_.SetNext(fingerprinterA_.get());
  splitter_.SetSecondOutput(fingerprinterB_.get());
  fingerprinterA_->SetNext(&collectorA_);
  fingerprinterB_->SetNext(&collectorB_);
  collectorA_.Open();
  collectorB_.Open();

  // Without the fingerprint flag both fingerprinters are disabled but stay in the chain, since the
  // extractor gets its spectra from fingerprinter A.
  fingerprinterA_->SetEnabled(fingerprint);
  fingerprinterB_->SetEnabled(fingerprint);
  if (chroma) {
    // The frame size comes from the configuration that fingerprinter A was made with, so the
    // extractor and the spectra it receives agree.
    chromaExtractor_ =
        CChromaExtractor::Create(static_cast<float>(kFingerprintSampleRate),
                                 GetFingerprintConfiguration(kThreeSecondConfiguration).frameSize);
    chromaExtractorLost_ = !chromaExtractor_;
    fingerprinterA_->SetSpectrumListener(chromaExtractor_.get());
  }

  // Every stage is open before anything can write into it.
  fingerprinterA_->Open();
  fingerprinterB_->Open();
  splitter_.Open();
  resampler_.Open();
  source_.Open();

  streamA_.reserve(kReservedThreeSecondWords);
  streamB_.reserve(kReservedSixSecondWords);
}

CFingerprintGeneratorImp::~CFingerprintGeneratorImp() = default;

int32_t CFingerprintGeneratorImp::Start() {
  if (started_) return kGeneratorAlreadyStarted;
  // The ending calls read both vectors after the flush, so the old words are cleared here and not
  // in EndStream.
  streamA_.clear();
  streamB_.clear();
  started_ = true;
  streamLost_ = false;
  // The source's position is not set back between streams; EndStream subtracts this value to get
  // the stream's own duration.
  startPosition_ = source_.GetPosition();
  return kGeneratorOk;
}

int32_t CFingerprintGeneratorImp::Write(const void* pcm, uint32_t frames, uint32_t sampleRate,
                                        uint32_t bitsPerSample, uint32_t channels,
                                        uint32_t format) {
  if (!started_) return kGeneratorNotStarted;
  // A stage that ran out of memory has dropped audio that the others took, and a retry could not
  // tell which: nothing more goes into a stream that is no longer whole.
  if (streamLost_ || ChromaLost()) {
    streamLost_ = true;
    return kGeneratorNoMemory;
  }
  if (format != kAudioFormatALaw && format != kAudioFormatMuLaw) format = kAudioFormatLinear;
  int32_t code = kStageOutOfMemory;
  // A shortage may arrive as a returned code or as an exception; both end up as kStageOutOfMemory
  // and take the same path below.
  try {
    code = source_.PushAudio(pcm, frames, sampleRate, bitsPerSample, channels, format);
  } catch (const std::bad_alloc&) {
    code = kStageOutOfMemory;
  }
  if (code == kStageOutOfMemory) chromaLost_ = true;
  // The extractor is fed while PushAudio runs, and its own shortage shows in its Status, so it is
  // asked again even when the returned code is fine.
  if (code == kStageOutOfMemory || ChromaLost()) {
    streamLost_ = true;
    return kGeneratorNoMemory;
  }
  // A refused format does not set streamLost_, so the stream goes on and a later Write in an
  // accepted format is still taken.
  return code == kStageOk ? kGeneratorOk : kGeneratorFormatRefused;
}

// Without an extractor this is false even when chromaLost_ is set, so a generator for fingerprints
// only can begin a whole stream at the next Start.
bool CFingerprintGeneratorImp::ChromaLost() const {
  return chromaExtractor_ && (chromaLost_ || chromaExtractor_->Status() != kChromaOk);
}

// Position and frame counts must be read before the flush, which resets the stages that hold them.
void CFingerprintGeneratorImp::EndStream(float& duration, double& silencePercentage) {
  started_ = false;
  const CStreamPosition end = source_.GetPosition();
  // Whole seconds and fractions are subtracted separately, and the fraction part may be negative:
  // from 12 s + 0.75 to 20 s + 0.25 gives 8 - 0.5 = 7.5 s.
  duration = static_cast<float>((end.seconds - startPosition_.seconds) +
                                (end.fraction - startPosition_.fraction));
  // 50 silent frames out of 200 give 25.0; the test for 0 frames avoids a division by zero and
  // gives -1.
  const double emitted = fingerprinterA_->GetFramesEmitted();
  silencePercentage =
      emitted > 0.0 ? fingerprinterA_->GetSilentFrames() / emitted * kPercent : kUnknownSilence;
  // Each stage resets; the tail that did not fill a frame is dropped.
  source_.Flush();
}

int32_t CFingerprintGeneratorImp::GetFingerprint(CCompressedFingerprint& out) {
  if (!fingerprint_) return kGeneratorNoFingerprintFlag;
  // Set to -1 up front and replaced here only on success, so a caller never sees the percentage of
  // an earlier stream after a failure.
  out.silencePercentage = static_cast<int32_t>(kUnknownSilence);
  if (!started_) return kGeneratorNotStarted;
  double silence = kUnknownSilence;
  // The stream ends before the loss is reported, so after kGeneratorNoMemory the caller can call
  // Start again.
  EndStream(out.duration, silence);
  if (streamLost_) {
    out.length = 0;
    return kGeneratorNoMemory;
  }
  try {
    compressor_.Compress(streamA_, streamB_, out);
  } catch (const std::bad_alloc&) {
    return kGeneratorNoMemory;
  }
  // The cast drops the fraction, so 33.9 becomes 33, and the unknown value stays -1.
  out.silencePercentage = static_cast<int32_t>(silence);
  return kGeneratorOk;
}

int32_t CFingerprintGeneratorImp::GetUncompressedFingerprint(CUncompressedFingerprint& out) {
  if (!fingerprint_) return kGeneratorNoFingerprintFlag;
  out.SetSilencePercentage(static_cast<int32_t>(kUnknownSilence));
  if (!started_) return kGeneratorNotStarted;
  float duration = 0.0f;
  double silence = kUnknownSilence;
  EndStream(duration, silence);
  // Set ahead of the memory checks, so a call that fails for memory still reports how long the
  // stream was.
  out.SetDuration(duration);
  if (streamLost_) return kGeneratorNoMemory;
  try {
    // The streams' words lie in memory as the record's little-endian bytes.
    CUncompressedFingerprint copy(reinterpret_cast<const uint8_t*>(streamA_.data()),
                                  static_cast<uint32_t>(streamA_.size() * sizeof(uint32_t)),
                                  reinterpret_cast<const uint8_t*>(streamB_.data()),
                                  static_cast<uint32_t>(streamB_.size() * sizeof(uint32_t)));
    // The copy is complete before `out` changes hands, so a failed allocation leaves the buffers
    // of `out` alone.
    out = std::move(copy);
  } catch (const std::bad_alloc&) {
    return kGeneratorNoMemory;
  }
  // `copy` was built from the stream bytes alone, so both values are set once more after the move.
  out.SetDuration(duration);
  out.SetSilencePercentage(static_cast<int32_t>(silence));
  return kGeneratorOk;
}

int32_t CFingerprintGeneratorImp::GetChroma(CChromaData& out) {
  if (!chroma_) return kGeneratorNoChromaFlag;
  if (!chromaExtractor_) return chromaExtractorLost_ ? kGeneratorNoMemory : kGeneratorNoChromaFlag;
  // A spectrum or audio lost for want of memory would make every later result incomplete.
  if (ChromaLost()) return kGeneratorNoMemory;
  // started_ plays no part here: chroma can be read during a stream or after it, as long as the
  // extractor has at least one column.
  if (chromaExtractor_->ColumnCount() == 0) return kGeneratorNotStarted;
  try {
    return FillChroma(out);
  } catch (const std::bad_alloc&) {
    return kGeneratorNoMemory;
  }
}

// Everything is gathered in `next` and moved to `out` as the last step, so each early return
// leaves `out` unchanged. The order matters: scores are computed before they are fetched, chroma
// before its data, and the blob is written once the other fields are filled.
int32_t CFingerprintGeneratorImp::FillChroma(CChromaData& out) {
  CChromaExtractor& extractor = *chromaExtractor_;
  CChromaData next;
  next.sampleRate = static_cast<float>(kFingerprintSampleRate);
  next.samplesPerFrame = extractor.SamplesPerFrame();
  next.bins = extractor.Bins();
  if (extractor.ComputeSegmentScores() != kChromaOk) return kGeneratorNoMemory;
  next.frames = extractor.FrameCount();
  // The product is formed in double and narrowed to float only at the end, which keeps precision
  // for long recordings.
  next.duration = static_cast<float>(static_cast<double>(next.frames) * next.samplesPerFrame /
                                     kFingerprintSampleRate);
  next.scoreCount = extractor.SegmentCount();
  next.scores = extractor.Scores();
  if (extractor.ComputeChroma() != kChromaOk) return kGeneratorNoMemory;
  // With 2 bytes per value, 100 frames of 12 bins take 2400 bytes.
  next.dataBytes = next.frames * next.bins * kBytesPerChromaValue;
  next.data = extractor.Data();
  if (WriteChromaBlob(next) != kChromaOk) return kGeneratorNoMemory;
  out = std::move(next);
  return kGeneratorOk;
}

const char* CFingerprintGeneratorImp::GetErrorText(int32_t code) {
  // The codes have gaps (there is no 4, nor 7 to 9), so the table is searched by code and not
  // indexed.
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == code) return entry.text;
  }
  return kUndefinedErrorText;
}

}  // namespace sonvik
