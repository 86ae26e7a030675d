#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fingerprint/coding/fingerprint_compressor.h"
#include "fingerprint/fingerprint_generator.h"
#include "fingerprint/stages/audio_source.h"
#include "fingerprint/stages/fingerprinter.h"
#include "fingerprint/stages/resampler.h"
#include "fingerprint/stages/splitter.h"
#include "fingerprint/stages/stream_position.h"
#include "fingerprint/stages/sub_fingerprint_collector.h"

namespace sonvik {

class CChromaExtractor;

/// The generator: owns the chain audio source -> resampler -> splitter -> two fingerprinters
/// (frames of 2048 and 4096 samples) -> two collectors, the compressor, and with the chroma flag
/// the chroma extractor that listens to the first fingerprinter. See CFingerprintGenerator.
///
/// The chain is built and opened once; streams follow one another on it. The source's position
/// keeps running across streams, and each stream's duration is measured from its own Start.
class CFingerprintGeneratorImp final : public CFingerprintGenerator {
 public:
  /// Sub-fingerprints only.
  CFingerprintGeneratorImp();
  /// Throws std::bad_alloc when a fingerprinter or a stream's room cannot be had. Without memory
  /// for the chroma extractor it goes on without one; GetChroma then reports kGeneratorNoMemory.
  CFingerprintGeneratorImp(bool fingerprint, bool chroma);
  ~CFingerprintGeneratorImp() override;
  CFingerprintGeneratorImp(const CFingerprintGeneratorImp&) = delete;
  CFingerprintGeneratorImp& operator=(const CFingerprintGeneratorImp&) = delete;

  int32_t Start() override;
  int32_t GetChroma(CChromaData& out) override;
  int32_t GetUncompressedFingerprint(CUncompressedFingerprint& out) override;
  int32_t GetFingerprint(CCompressedFingerprint& out) override;
  int32_t Write(const void* pcm, uint32_t frames, uint32_t sampleRate, uint32_t bitsPerSample,
                uint32_t channels, uint32_t format) override;
  const char* GetErrorText(int32_t code) override;

 private:
  struct FingerprinterDeleter {
    void operator()(CFingerprinter* fingerprinter) const;
  };
  using FingerprinterOwner = std::unique_ptr<CFingerprinter, FingerprinterDeleter>;

  static FingerprinterOwner MakeFingerprinter(uint32_t configuration);
  /// Ends the stream and flushes the chain; gives its duration and the first fingerprinter's share
  /// of silent frames in percent (-1 without frames).
  void EndStream(float& duration, double& silencePercentage);
  int32_t FillChroma(CChromaData& out);
  /// True once the chroma extractor has missed audio that reached the chain.
  bool ChromaLost() const;

  std::vector<uint32_t> streamA_;  // the 3-second stream
  std::vector<uint32_t> streamB_;  // the 6-second stream
  CAudioSource source_;
  CResampler resampler_;
  CSplitter splitter_;
  // The extractor outlives fingerprinter A, which holds it as its spectrum listener.
  std::unique_ptr<CChromaExtractor> chromaExtractor_;
  FingerprinterOwner fingerprinterA_;
  FingerprinterOwner fingerprinterB_;
  CSubFingerprintCollector collectorA_;
  CSubFingerprintCollector collectorB_;
  CFingerprintCompressor compressor_;
  bool started_ = false;
  CStreamPosition startPosition_;
  bool fingerprint_;
  bool chroma_;
  bool chromaExtractorLost_ = false;  // asked for, but there was no memory to make it
  // A Write lost audio for want of memory: the stream is no longer whole, so every later Write and
  // the end of the stream report kGeneratorNoMemory. Start clears it for the next stream.
  bool streamLost_ = false;
  // The same for the chroma data, which spans every stream of the generator: never cleared.
  bool chromaLost_ = false;
};

}  // namespace sonvik
