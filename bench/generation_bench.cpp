// Fingerprint generation on loud 44.1 kHz 16-bit stereo music, as a host feeds it: pieces of 4096
// frames into one generator, then the compressed fingerprint (and the chroma data). Each run also
// times the same number of bare transforms of 2048 and 4096 points that the fingerprinters make,
// and reports the generation time as a multiple of that floor ("floor_ratio").
//
//   Generation/chroma:0|1/seconds:N   per second of audio, and the heap the stream holds at its end
//   Generation/.../threads:8          independent generators on eight threads
//   SessionCreateDestroy               a generator with chroma made and destroyed, after the first

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "dsp/real_fft.h"
#include "fingerprint/fingerprint_generator_factory.h"
#include "fingerprint/records/chroma_data.h"
#include "fingerprint/records/compressed_fingerprint.h"

namespace {

using namespace sonvik;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kChannels = 2;
constexpr uint32_t kBits = 16;
constexpr uint32_t kPieceFrames = 4096;
constexpr double kMusicSeconds = 10.0;

// Loud music: a new chord of four harmonic tones every half second, different on the two
// channels, near full scale.
const std::vector<uint8_t>& Music() {
  static const std::vector<uint8_t> pcm = [] {
    const auto frames = static_cast<size_t>(kMusicSeconds * kRate);
    const auto chordFrames = static_cast<size_t>(kRate / 2);
    std::vector<uint8_t> bytes(frames * kChannels * 2);
    uint32_t seed = 1;
    double hz[4] = {};
    for (size_t i = 0; i < frames; ++i) {
      if (i % chordFrames == 0) {
        for (double& tone : hz) {
          seed = seed * 1664525u + 1013904223u;
          tone = 110.0 * std::pow(2.0, (seed >> 24) % 36 / 12.0);
        }
      }
      const double t = static_cast<double>(i) / kRate;
      const double envelope = std::exp(-3.0 * static_cast<double>(i % chordFrames) / kRate);
      for (uint32_t c = 0; c < kChannels; ++c) {
        double value = 0.0;
        for (int k = 0; k < 4; ++k) {
          value += std::sin(2 * std::numbers::pi * hz[k] * (1 + 0.002 * c) * t) / (k + 1);
        }
        const auto sample = static_cast<int16_t>(std::lround(value * envelope * 14000.0));
        const auto word = static_cast<uint16_t>(sample);
        bytes[(i * kChannels + c) * 2] = static_cast<uint8_t>(word & 0xFF);
        bytes[(i * kChannels + c) * 2 + 1] = static_cast<uint8_t>(word >> 8);
      }
    }
    return bytes;
  }();
  return pcm;
}

// Feeds `seconds` of audio (the music, repeated) to `generator` in host-sized pieces; false when
// the generator refuses any of it.
bool Feed(CFingerprintGenerator& generator, double seconds) {
  const std::vector<uint8_t>& pcm = Music();
  const size_t frameBytes = kChannels * kBits / 8;
  const size_t musicFrames = pcm.size() / frameBytes;
  auto frames = static_cast<size_t>(seconds * kRate);
  for (size_t at = 0; frames > 0;) {
    const size_t piece = std::min({frames, static_cast<size_t>(kPieceFrames), musicFrames - at});
    if (generator.Write(pcm.data() + at * frameBytes, static_cast<uint32_t>(piece), kRate, kBits,
                        kChannels, 0) != kGeneratorOk) {
      return false;
    }
    frames -= piece;
    at = (at + piece) % musicFrames;
  }
  return true;
}

// Seconds that the fingerprinters' transforms of `seconds` of audio take on their own: the same
// number of transforms of 2048 and of 4096 points, each of a frame freshly windowed from a ring as
// a fingerprinter makes it. The fastest of three passes, to keep other load on the machine out.
double FloorSeconds(double seconds) {
  const auto samples = static_cast<uint64_t>(seconds * 5512.5);
  double total = 0.0;
  for (int order : {11, 12}) {
    const uint64_t size = uint64_t{1} << order;
    const uint64_t hop = size / 32;
    const uint64_t transforms = samples < size ? 0 : (samples - size) / hop + 1;
    RealFftSetup* setup = nullptr;
    RealFftCreate(&setup, order, FftNoScale, 2);
    int bufferSize = 0;
    RealFftGetBufferSize(setup, &bufferSize);
    std::vector<unsigned char> buffer(static_cast<size_t>(bufferSize));
    std::vector<float> ring(size), window(size), frame(size);
    for (uint64_t i = 0; i < size; ++i) {
      ring[i] = static_cast<float>((i * 7919) % 1000) - 500.0f;
      window[i] =
          static_cast<float>(0.5 - 0.5 * std::cos(6.283185307179586 * (i + 1) / (size + 1)));
    }
    double fastest = 1e30;
    for (int pass = 0; pass < 3; ++pass) {
      const auto start = std::chrono::steady_clock::now();
      for (uint64_t t = 0; t < transforms; ++t) {
        for (uint64_t i = 0; i < size; ++i) frame[i] = ring[i] * window[i];
        RealFftForwardInPlace(frame.data(), setup, buffer.empty() ? nullptr : buffer.data());
        benchmark::DoNotOptimize(frame.data());
      }
      fastest = std::min(
          fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    total += fastest;
    RealFftFree(setup);
  }
  return total;
}

// Bytes the heap holds, large blocks of their own mappings included.
double HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

void Generation(benchmark::State& state) {
  const bool chroma = state.range(0) != 0;
  const auto seconds = static_cast<double>(state.range(1));
  Music();
  double busy = 0.0;
  double heapBytes = 0.0;
  uint32_t words = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CFingerprintGenerator* generator = CreateFingerprintGeneratorEx(true, chroma);
    generator->Start();
    const double before = HeapBytes();
    if (!Feed(*generator, seconds)) state.SkipWithError("the generator refused the audio");
    heapBytes = HeapBytes() - before;
    CCompressedFingerprint fingerprint;
    generator->GetFingerprint(fingerprint);
    CChromaData data;
    if (chroma) generator->GetChroma(data);
    benchmark::DoNotOptimize(fingerprint.data);
    words = fingerprint.length >= 20 ? reinterpret_cast<const uint32_t*>(fingerprint.data)[4] : 0;
    DestroyFingerprintGenerator(generator);
    busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double perIteration = busy / static_cast<double>(state.iterations());
  state.counters["audio_s_per_s"] = benchmark::Counter(
      seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["ms_per_audio_s"] = perIteration / seconds * 1e3;
  // The floor and the heap are figures of a generator on its own.
  if (state.threads() == 1) {
    state.counters["floor_ratio"] = perIteration / FloorSeconds(seconds);
    state.counters["heap_MB"] = heapBytes / 1e6;
  }
  if (state.thread_index() == 0) {
    state.counters["words_per_s"] = words / seconds;
  }
}

BENCHMARK(Generation)
    ->ArgNames({"chroma", "seconds"})
    ->ArgsProduct({{0, 1}, {60}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Generation)
    ->ArgNames({"chroma", "seconds"})
    ->ArgsProduct({{0, 1}, {3600}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Generation)
    ->ArgNames({"chroma", "seconds"})
    ->ArgsProduct({{0, 1}, {60}})
    ->Threads(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void SessionCreateDestroy(benchmark::State& state) {
  // The first generator of a process builds the tables that later ones share.
  CFingerprintGenerator* first = CreateFingerprintGeneratorEx(true, true);
  DestroyFingerprintGenerator(first);
  for (auto _ : state) {
    CFingerprintGenerator* generator = CreateFingerprintGeneratorEx(true, true);
    generator->Start();
    benchmark::DoNotOptimize(generator);
    DestroyFingerprintGenerator(generator);
  }
}

BENCHMARK(SessionCreateDestroy)->Unit(benchmark::kMicrosecond);

}  // namespace
