// The forward real transform on every processor path, at the fingerprinting frame sizes (orders
// 11 and 12) and at order 20, in place with a caller's work buffer as the fingerprinter runs it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dsp/real_fft.h"

namespace {

using namespace sonvik;

void ForwardInPlace(benchmark::State& state) {
  const int path = static_cast<int>(state.range(0));
  const int order = static_cast<int>(state.range(1));
  const std::int32_t previous = processorPath.exchange(path);
  RealFftSetup* setup = nullptr;
  if (RealFftCreate(&setup, order, FftNoScale, 2) != FftOk) {
    processorPath.store(previous);
    state.SkipWithError(("no set-up of order " + std::to_string(order) + " on this path").c_str());
    return;
  }
  int bufferSize = 0;
  RealFftGetBufferSize(setup, &bufferSize);
  std::vector<unsigned char> buffer(static_cast<std::size_t>(bufferSize));
  const std::size_t points = std::size_t{1} << order;
  std::vector<float> frame(points);
  std::uint32_t seed = 12345;
  for (float& value : frame) {
    seed = seed * 1664525u + 1013904223u;
    value = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
  }
  std::vector<float> data(points);
  // Each round copies the frame in first, as the fingerprinter writes each windowed frame; the
  // copy is a small part of the time (8 KB against a transform of 2048 points).
  for (auto _ : state) {
    data = frame;
    RealFftForwardInPlace(data.data(), setup, buffer.empty() ? nullptr : buffer.data());
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points));
  RealFftFree(setup);
  processorPath.store(previous);
}

BENCHMARK(ForwardInPlace)
    ->ArgNames({"path", "order"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {11, 12, 20}});

}  // namespace
