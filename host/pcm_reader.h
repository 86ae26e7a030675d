#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sonvik {

/// Reads an audio file that libsndfile understands, piece by piece, as interleaved 16-bit PCM.
/// Floating-point files are scaled from [-1, 1] to the 16-bit range and clipped.
class PcmReader {
 public:
  /// Opens `path`, or standard input for "-". Returns null with a one-line reason in `error`.
  static std::unique_ptr<PcmReader> Open(const std::string& path, std::string& error);

  ~PcmReader();
  PcmReader(const PcmReader&) = delete;
  PcmReader& operator=(const PcmReader&) = delete;

  uint32_t Channels() const { return static_cast<uint32_t>(info_.channels); }
  uint32_t SampleRate() const { return static_cast<uint32_t>(info_.samplerate); }

  /// Reads up to `frames` frames into `pcm` as little-endian 16-bit samples, replacing its
  /// contents. Returns the frames read: 0 at the end of the file. Returns -1 with a reason in
  /// `error` when the file cannot be read further.
  int64_t Read(uint32_t frames, std::vector<uint8_t>& pcm, std::string& error);

 private:
  PcmReader() = default;

  SNDFILE* file_ = nullptr;
  SF_INFO info_{};
  std::vector<float> samples_;
  // Standard input is read whole first, since libsndfile must seek in what it reads.
  std::vector<unsigned char> memory_;
  sf_count_t memoryPosition_ = 0;

  friend struct PcmReaderMemoryIo;
};

}  // namespace sonvik
