#pragma once

#include <cstdint>

namespace sonvik {

class CChromaData;
struct CCompressedFingerprint;
class CUncompressedFingerprint;

// Result codes of the generator. GetErrorText gives a text for each.
inline constexpr int32_t kGeneratorOk = 0;
inline constexpr int32_t kGeneratorFormatRefused = 1;
inline constexpr int32_t kGeneratorNotStarted = 2;
inline constexpr int32_t kGeneratorAlreadyStarted = 3;
inline constexpr int32_t kGeneratorNoFingerprintFlag = 5;
inline constexpr int32_t kGeneratorNoChromaFlag = 6;
/// Memory ran out; what the call was to produce is not there, and nothing leaked.
inline constexpr int32_t kGeneratorNoMemory = 10;

// Audio formats of Write; any other value is taken as linear PCM.
inline constexpr uint32_t kAudioFormatLinear = 0;
inline constexpr uint32_t kAudioFormatALaw = 1;
inline constexpr uint32_t kAudioFormatMuLaw = 2;

/// Turns a stream of PCM audio into two streams of sub-fingerprints and, when asked for, chroma
/// data. Made by CreateFingerprintGenerator or CreateFingerprintGeneratorEx and freed by
/// DestroyFingerprintGenerator (fingerprint_generator_factory.h).
///
/// A stream runs from Start to GetFingerprint or GetUncompressedFingerprint, which flush the chain;
/// Start then begins the next stream on the same chain. One generator is used from one thread at a
/// time; different generators share nothing that needs a lock from their caller. No operation
/// throws: a shortage of memory gives kGeneratorNoMemory.
///
/// A Write that gives kGeneratorNoMemory has lost some of its audio, and the stream can no longer
/// be whole: every later Write of the stream gives kGeneratorNoMemory without using its audio, and
/// so does the end of the stream (GetFingerprint, GetUncompressedFingerprint), which still ends
/// it; the next Start begins a whole stream. The chroma data span all streams, so once audio was
/// lost GetChroma gives kGeneratorNoMemory for good.
class CFingerprintGenerator {
 public:
  virtual ~CFingerprintGenerator() = default;

  /// Begins a stream. kGeneratorAlreadyStarted when one is running.
  virtual int32_t Start() = 0;

  /// Fills `out` from the spectra received so far, before or after the end of the stream.
  /// The frames and scores it points to are the generator's, valid until its destruction or the
  /// next GetChroma; the blob is owned by `out`, which frees the one it held before. On failure
  /// `out` is unchanged. kGeneratorNoChromaFlag without the chroma flag, kGeneratorNotStarted
  /// before any audio has reached the chroma extractor, kGeneratorNoMemory once audio was lost.
  virtual int32_t GetChroma(CChromaData& out) = 0;

  /// Ends the stream and gives `out` owned copies of the two raw streams (replacing the buffers it
  /// held). kGeneratorNoFingerprintFlag (out untouched), kGeneratorNotStarted (only out's
  /// silence percentage set to -1) or kGeneratorNoMemory (no copies; out's buffers as they were).
  virtual int32_t GetUncompressedFingerprint(CUncompressedFingerprint& out) = 0;

  /// Ends the stream and compresses it into `out`. out's data is borrowed: it points into the
  /// generator and stays valid until the next GetFingerprint or the generator's destruction, so
  /// `out` must never be freed nor be the target of an assignment. Without sub-fingerprints, and
  /// with kGeneratorNoMemory, its length is 0 and its data as it was. Codes as
  /// GetUncompressedFingerprint.
  virtual int32_t GetFingerprint(CCompressedFingerprint& out) = 0;

  /// Feeds `frames` frames of interleaved audio: 8-bit unsigned or 16-bit signed little-endian
  /// linear PCM (format 0), or 8-bit A-law (1) or mu-law (2) codes; 1 or 2 channels; one of the
  /// ten rates of kSampleRates. `pcm` is read during the call only. kGeneratorNotStarted outside
  /// a stream; kGeneratorFormatRefused, using nothing of the buffer, for a format it cannot take;
  /// kGeneratorNoMemory when this or an earlier Write of the stream lost audio (see above).
  virtual int32_t Write(const void* pcm, uint32_t frames, uint32_t sampleRate,
                        uint32_t bitsPerSample, uint32_t channels, uint32_t format) = 0;

  /// A static text for any code, "an undefined error occurred" for one that is not a result code.
  virtual const char* GetErrorText(int32_t code) = 0;
};

}  // namespace sonvik
