/*
 * Decodes audio through libsndfile and hands it out as interleaved 16-bit samples. Open takes a
 * path directly, or first reads standard input to its end into memory_, which the
 * PcmReaderMemoryIo callbacks then present as a seekable file. Read pulls floats piece by piece
 * and converts them, reusing samples_ between calls.
 */
#include "pcm_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace sonvik {

// libsndfile's callbacks over the bytes of standard input held in memory.
struct PcmReaderMemoryIo {
  static PcmReader& Of(void* user) { return *static_cast<PcmReader*>(user); }

  static sf_count_t Length(void* user) { return static_cast<sf_count_t>(Of(user).memory_.size()); }
  static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    PcmReader& reader = Of(user);
    const sf_count_t size = Length(user);
    // The position is kept within 0 and size, so the count computed in Read cannot turn negative:
    // with 100 bytes, seeking -120 from the end lands on 0.
    sf_count_t base = whence == SEEK_CUR ? reader.memoryPosition_ : whence == SEEK_END ? size : 0;
    reader.memoryPosition_ = std::clamp<sf_count_t>(base + offset, 0, size);
    return reader.memoryPosition_;
  }
  static sf_count_t Read(void* destination, sf_count_t count, void* user) {
    PcmReader& reader = Of(user);
    count = std::min(count, Length(user) - reader.memoryPosition_);
    std::copy_n(reader.memory_.data() + reader.memoryPosition_, count,
                static_cast<unsigned char*>(destination));
    reader.memoryPosition_ += count;
    return count;
  }
  static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t Tell(void* user) { return Of(user).memoryPosition_; }
};

namespace {

// What every line about unreadable audio says is accepted.
constexpr const char* kReadableFile = "a file that libsndfile reads";
constexpr const char* kReadableExamples = ", such as WAV, AIFF, FLAC or Ogg";
constexpr float kPcm16Scale = 32768.0f;
constexpr float kPcm16Max = 32767.0f;
constexpr float kPcm16Min = -32768.0f;

bool ReadAll(int descriptor, std::vector<unsigned char>& bytes) {
  unsigned char piece[65536];
  for (;;) {
    const ssize_t got = read(descriptor, piece, sizeof piece);
    // A signal can interrupt the call before any byte arrives, which is no failure. For other
    // errors errno is kept for Open's message.
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) return true;
    if (got < 0) return false;
    bytes.insert(bytes.end(), piece, piece + got);
  }
}

}  // namespace

std::unique_ptr<PcmReader> PcmReader::Open(const std::string& path, std::string& error) {
  std::unique_ptr<PcmReader> reader(new PcmReader());
  const bool fromInput = path == "-";
  const std::string name = fromInput ? "standard input" : path;
  if (fromInput) {
    if (!ReadAll(STDIN_FILENO, reader->memory_)) {
      error = std::string("cannot read standard input (") + std::strerror(errno) +
              "); accepted: " + kReadableFile + kReadableExamples + ", piped or redirected in";
      return nullptr;
    }
    static SF_VIRTUAL_IO io = {PcmReaderMemoryIo::Length, PcmReaderMemoryIo::Seek,
                               PcmReaderMemoryIo::Read, PcmReaderMemoryIo::Write,
                               PcmReaderMemoryIo::Tell};
    // The callbacks receive the reader's own address, which stays the same when the unique_ptr is
    // returned.
    reader->file_ = sf_open_virtual(&io, SFM_READ, &reader->info_, reader.get());
  } else {
    reader->file_ = sf_open(path.c_str(), SFM_READ, &reader->info_);
  }
  if (reader->file_ == nullptr) {
    // Without a handle, libsndfile reports why the last open failed. The final full stop goes
    // because the text is put in parentheses.
    std::string reason = sf_strerror(nullptr);
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    error = "cannot read " + name + " as audio (" + reason + "); accepted: " + kReadableFile +
            kReadableExamples;
    return nullptr;
  }
  return reader;
}

PcmReader::~PcmReader() {
  // Closing here comes before memory_ is destroyed, so a callback made during the close still
  // finds its bytes.
  if (file_ != nullptr) sf_close(file_);
}

int64_t PcmReader::Read(uint32_t frames, std::vector<uint8_t>& pcm, std::string& error) {
  // Reading as floats and converting here gives every source format the same scaling; libsndfile
  // hands 16-bit integer files over as exact multiples of 1/32768, so they come back unchanged.
  samples_.resize(static_cast<size_t>(frames) * Channels());
  const sf_count_t got = sf_readf_float(file_, samples_.data(), frames);
  // A short count can simply mean the end of the file, so the error state is asked as well. Frames
  // decoded before an error are not delivered.
  if (got < 0 || sf_error(file_) != SF_ERR_NO_ERROR) {
    error = std::string("cannot read the audio (") + sf_strerror(file_) +
            "); accepted: " + kReadableFile + " to its end" + kReadableExamples;
    return -1;
  }
  const size_t count = static_cast<size_t>(got) * Channels();
  pcm.resize(count * 2);
  for (size_t i = 0; i < count; ++i) {
    const float value = samples_[i];
    // 0.5 becomes 16384 and -1.0 becomes -32768, but 1.0 gives 32768, which int16_t cannot hold,
    // and is clipped to 32767. NaN would pass through the clamp and has no defined integer value,
    // so it becomes silence.
    const float scaled =
        std::isnan(value) ? 0.0f
                          : std::clamp(std::nearbyint(value * kPcm16Scale), kPcm16Min, kPcm16Max);
    // The unsigned form gives the two's complement bytes: -2 becomes 0xFFFE and is stored as FE,
    // FF.
    const auto sample = static_cast<uint16_t>(static_cast<int16_t>(scaled));
    pcm[2 * i] = static_cast<uint8_t>(sample & 0xFF);
    pcm[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
  }
  return got;
}

}  // namespace sonvik
