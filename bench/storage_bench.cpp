// Reading fingerprints back and comparing them, against the cost of making them. Five minutes of
// 44.1 kHz 16-bit stereo music are fingerprinted once, timed (the best of three runs); each
// benchmark reports its time as a share of that generation ("of_generation_pct").
//
//   DecodeFiveMinutes                 a compressed five-minute fingerprint back to its raw streams
//   CompareExcerpt/block_length:3|6   a 15-second excerpt searched in the five-minute reference

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "fingerprint/fingerprint_generator_factory.h"
#include "fingerprint/records/compressed_fingerprint.h"
#include "fingerprint/records/song_fingerprint_comparison.h"
#include "fingerprint/records/uncompressed_fingerprint.h"
#include "storage/matching/song_fingerprint_util.h"

namespace {

using namespace sonvik;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kChannels = 2;
constexpr uint32_t kBits = 16;
constexpr uint32_t kPieceFrames = 4096;
constexpr double kReferenceSeconds = 300.0;
// The excerpt covers seconds 100 to 115, which must stay inside the 300 seconds of the reference
// because Prepared cuts it from the same PCM by offset.
constexpr double kExcerptStart = 100.0;
constexpr double kExcerptSeconds = 15.0;
constexpr int kGenerationRuns = 3;

// Chords of three decaying harmonic tones whose lengths vary between 0.3 and 0.9 s, a little
// apart on the two channels, as 16-bit little-endian stereo.
std::vector<uint8_t> MakePcm(double seconds) {
  const auto frames = static_cast<size_t>(seconds * kRate);
  std::vector<uint8_t> bytes(frames * kChannels * 2);
  uint32_t seed = 77;
  // Dropping the low 8 bits leaves a 24-bit value and avoids the generator's weakest bits: modulo
  // a power of two, the low bits repeat after short periods. The fixed seed makes each run produce
  // the same music.
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  double hz[3] = {};
  size_t chordStart = 0;
  size_t chordFrames = 0;
  for (size_t i = 0; i < frames; ++i) {
    // Both counters start at 0, so frame 0 already picks a chord. Later chords last at least 0.3 s
    // (13230 frames), so the boundary always lies ahead of i.
    if (i == chordStart + chordFrames) {
      chordStart = i;
      chordFrames = static_cast<size_t>((0.3 + (next() % 600) / 1000.0) * kRate);
      for (double& tone : hz) tone = 110.0 * std::pow(2.0, (next() % 40) / 12.0);
    }
    // Time counts from the start of the chord, so each tone begins at phase zero and the envelope
    // restarts at 1.
    const double t = static_cast<double>(i - chordStart) / kRate;
    const double envelope = std::exp(-2.5 * t);
    for (uint32_t c = 0; c < kChannels; ++c) {
      double value = 0.0;
      for (int k = 0; k < 3; ++k) {
        for (int harmonic = 1; harmonic <= 3; ++harmonic) {
          value += std::sin(2 * std::numbers::pi * hz[k] * harmonic * (1 + 0.001 * c) * t) /
                   (harmonic * (k + 1));
        }
      }
      // The weights 1 / (harmonic * (k + 1)) sum to (1 + 1/2 + 1/3) squared, about 3.36, so the
      // peak stays below 3.36 * 7000 = 23528 and fits in 16 bits.
      const auto sample = static_cast<int16_t>(std::lround(value * envelope * 7000.0));
      // The unsigned copy gives the two's complement bits to split: -2 becomes 0xFFFE, stored as
      // FE then FF.
      const auto word = static_cast<uint16_t>(sample);
      bytes[(i * kChannels + c) * 2] = static_cast<uint8_t>(word & 0xFF);
      bytes[(i * kChannels + c) * 2 + 1] = static_cast<uint8_t>(word >> 8);
    }
  }
  return bytes;
}

struct Fingerprints {
  std::vector<uint8_t> compressed;  // the five-minute record, owned here
  CUncompressedFingerprint reference;
  CUncompressedFingerprint excerpt;
  double generationSeconds = 0.0;  // of the five minutes
};

// Feeds `frames` frames from `pcm` in host-sized pieces and ends the stream.
void Feed(CFingerprintGenerator& generator, const uint8_t* pcm, size_t frames) {
  const size_t frameBytes = kChannels * kBits / 8;
  // Start precedes the first Write in every call, which lets Prepared pass one generator through
  // here twice.
  generator.Start();
  for (size_t at = 0; at < frames; at += kPieceFrames) {
    // The last piece may be shorter: 300 s are 13230000 frames, which makes 3229 full pieces and
    // one of 4016.
    const size_t piece = std::min(frames - at, static_cast<size_t>(kPieceFrames));
    generator.Write(pcm + at * frameBytes, static_cast<uint32_t>(piece), kRate, kBits, kChannels,
                    0);
  }
}

const Fingerprints& Prepared() {
  // Built once, on the first call, and shared by all benchmarks. That call runs four full
  // generations, so callers make it before they start timing.
  static const Fingerprints prepared = [] {
    Fingerprints made;
    const std::vector<uint8_t> pcm = MakePcm(kReferenceSeconds);
    const size_t frames = pcm.size() / (kChannels * kBits / 8);
    // Larger than any real run, so the first measured time replaces it.
    made.generationSeconds = 1e9;
    for (int run = 0; run < kGenerationRuns; ++run) {
      const auto start = std::chrono::steady_clock::now();
      CFingerprintGenerator* generator = CreateFingerprintGenerator();
      Feed(*generator, pcm.data(), frames);
      CCompressedFingerprint record;
      generator->GetFingerprint(record);
      // Copied before the generator is destroyed, so the stored bytes do not depend on its
      // lifetime. The copy counts towards the measured time, as do creating and destroying the
      // generator.
      made.compressed.assign(record.data, record.data + record.length);
      DestroyFingerprintGenerator(generator);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      made.generationSeconds = std::min(made.generationSeconds, seconds);
    }
    // Untimed: this generator only supplies the uncompressed forms that CompareExcerpt needs.
    CFingerprintGenerator* generator = CreateFingerprintGenerator();
    Feed(*generator, pcm.data(), frames);
    generator->GetUncompressedFingerprint(made.reference);
    // A frame index: 100 s is frame 4410000, which the next statement turns into byte offset
    // 17640000.
    const auto first = static_cast<size_t>(kExcerptStart * kRate);
    Feed(*generator, pcm.data() + first * kChannels * kBits / 8,
         static_cast<size_t>(kExcerptSeconds * kRate));
    generator->GetUncompressedFingerprint(made.excerpt);
    DestroyFingerprintGenerator(generator);
    return made;
  }();
  return prepared;
}

void ReportShare(benchmark::State& state, double busySeconds) {
  // The mean per iteration is set against the fastest generation run: 2 ms against 400 ms reports
  // 0.5.
  const double perIteration = busySeconds / static_cast<double>(state.iterations());
  state.counters["of_generation_pct"] = 100.0 * perIteration / Prepared().generationSeconds;
  state.counters["generation_ms"] = Prepared().generationSeconds * 1e3;
}

void DecodeFiveMinutes(benchmark::State& state) {
  const Fingerprints& prepared = Prepared();
  CCompressedFingerprint record;
  // The record borrows the shared bytes, and the cast only satisfies its non-const pointer. They
  // must not be written through it, since later runs decode the same bytes.
  record.data = const_cast<uint8_t*>(prepared.compressed.data());
  record.length = static_cast<uint32_t>(prepared.compressed.size());
  CUncompressedFingerprint raw;
  double busy = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (CSongFingerprintUtil::ConvertToUncompressedFingerprint(record, raw) != 0) {
      state.SkipWithError("the record was refused");
      // Leaves before ReportShare, so a refused record yields no share figure.
      return;
    }
    benchmark::DoNotOptimize(raw.GetThreeSecondData());
    busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  ReportShare(state, busy);
  state.counters["record_kB"] = static_cast<double>(record.length) / 1e3;
}

BENCHMARK(DecodeFiveMinutes)->Unit(benchmark::kMicrosecond);

void CompareExcerpt(benchmark::State& state) {
  const Fingerprints& prepared = Prepared();
  const auto blockLength = static_cast<int32_t>(state.range(0));
  // Declared outside the loop because the block count is read from the last comparison after
  // timing ends.
  CSongFingerprintComparison result;
  double busy = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CSongFingerprintUtil::CompareSongFingerprints(prepared.excerpt, prepared.reference, blockLength,
                                                  result);
    benchmark::DoNotOptimize(result.GetOffsets());
    busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  ReportShare(state, busy);
  state.counters["blocks"] = result.GetBlockCount();
}

BENCHMARK(CompareExcerpt)->ArgName("block_length")->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
