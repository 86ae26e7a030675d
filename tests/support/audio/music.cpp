#include "tests/support/audio/music.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

namespace sonvik::test {
namespace {

// A small linear congruential generator: the same piece on every machine and library.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_;
  }
  double Uniform() { return (Next() >> 8) / 16777216.0; }  // [0, 1)

 private:
  uint32_t state_;
};

constexpr double kPi = std::numbers::pi;
constexpr double kChordSeconds = 0.5;

double MidiToHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

}  // namespace

std::vector<float> MakeMusic(const MusicOptions& options) {
  const auto frames = static_cast<size_t>(options.seconds * options.sampleRate);
  std::vector<double> mono(frames, 0.0);
  Lcg random(options.seed);

  // Each half second plays a triad from a minor or major scale around middle C, with a bass note.
  static constexpr int kScale[] = {0, 2, 3, 5, 7, 8, 10, 12};
  const auto chordFrames = static_cast<size_t>(kChordSeconds * options.sampleRate);
  for (size_t start = 0; start < frames; start += chordFrames) {
    const int root = 48 + static_cast<int>(random.Next() % 12);
    const int third = kScale[random.Next() % 8];
    const int notes[] = {root - 12, root, root + 3 + third % 2, root + 7, root + 12 + third};
    const size_t end = std::min(frames, start + chordFrames);
    for (int note : notes) {
      const double hz = MidiToHz(note);
      const double phase = random.Uniform() * 2 * kPi;
      for (size_t i = start; i < end; ++i) {
        const double t = static_cast<double>(i - start) / options.sampleRate;
        const double envelope = std::exp(-3.0 * t);
        double value = 0;
        for (int harmonic = 1; harmonic <= 4; ++harmonic) {
          value += std::sin(2 * kPi * hz * harmonic * t + phase * harmonic) / harmonic;
        }
        mono[i] += 0.18 * envelope * value;
      }
    }
    // A short noise burst on the beat.
    const size_t burst = std::min(end, start + static_cast<size_t>(0.04 * options.sampleRate));
    for (size_t i = start; i < burst; ++i) {
      const double t = static_cast<double>(i - start) / options.sampleRate;
      mono[i] += 0.3 * std::exp(-60.0 * t) * (random.Uniform() * 2 - 1);
    }
  }

  double peak = 1e-9;
  for (double v : mono) peak = std::max(peak, std::fabs(v));
  std::vector<float> samples(frames * options.channels);
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < options.channels; ++c) {
      samples[i * options.channels + c] = static_cast<float>(mono[i] / peak * options.gain);
    }
  }
  return samples;
}

std::vector<float> MakeTone(double frequency, const MusicOptions& options, double level) {
  const auto frames = static_cast<size_t>(options.seconds * options.sampleRate);
  std::vector<float> samples(frames * options.channels);
  for (size_t i = 0; i < frames; ++i) {
    const auto value = static_cast<float>(
        level * std::sin(2 * kPi * frequency * static_cast<double>(i) / options.sampleRate));
    for (int c = 0; c < options.channels; ++c) samples[i * options.channels + c] = value;
  }
  return samples;
}

std::vector<uint8_t> ToPcm16(const std::vector<float>& samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    const long value = std::lround(std::clamp(samples[i] * 32767.0, -32768.0, 32767.0));
    const auto word = static_cast<uint16_t>(static_cast<int16_t>(value));
    bytes[2 * i] = static_cast<uint8_t>(word & 0xff);
    bytes[2 * i + 1] = static_cast<uint8_t>(word >> 8);
  }
  return bytes;
}

std::vector<uint8_t> ToPcm8(const std::vector<float>& samples) {
  std::vector<uint8_t> bytes(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    const long value = std::lround(std::clamp(samples[i] * 127.0, -128.0, 127.0));
    bytes[i] = static_cast<uint8_t>(value + 128);
  }
  return bytes;
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate,
              int channels) {
  const std::vector<uint8_t> data = ToPcm16(samples);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  auto put32 = [&](uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    return std::fwrite(b, 1, 4, file.get()) == 4;
  };
  auto put16 = [&](uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    return std::fwrite(b, 1, 2, file.get()) == 2;
  };
  const auto dataBytes = static_cast<uint32_t>(data.size());
  const auto blockAlign = static_cast<uint16_t>(channels * 2);
  bool ok = std::fwrite("RIFF", 1, 4, file.get()) == 4 && put32(36 + dataBytes) &&
            std::fwrite("WAVEfmt ", 1, 8, file.get()) == 8 && put32(16) && put16(1) &&
            put16(static_cast<uint16_t>(channels)) && put32(static_cast<uint32_t>(sampleRate)) &&
            put32(static_cast<uint32_t>(sampleRate) * blockAlign) && put16(blockAlign) &&
            put16(16) && std::fwrite("data", 1, 4, file.get()) == 4 && put32(dataBytes) &&
            std::fwrite(data.data(), 1, data.size(), file.get()) == data.size();
  return std::fclose(file.release()) == 0 && ok;
}

}  // namespace sonvik::test
