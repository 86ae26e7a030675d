// One thread putting a large text into a plain bounded queue as an rvalue and taking it back, as
// the server client's callback thread hands on a reply of many results.
//
//   PutAndTake/kB:N   one put and one take of an N-kilobyte element

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <utility>

#include "runtime/tasks/bounded_queue.h"

namespace {

using namespace sonvik;

void PutAndTake(benchmark::State& state) {
  const auto bytes = static_cast<size_t>(state.range(0)) * 1024;
  CBoundedQueue<std::string> queue(1);
  std::string element(bytes, 'r');
  for (auto _ : state) {
    // NOLINTNEXTLINE(performance-move-const-arg): handed over as callers hand over a reply.
    queue.Put(std::move(element));
    queue.Get(element);
    benchmark::DoNotOptimize(element.data());
  }
  if (element.size() != bytes) state.SkipWithError("the element came back changed");
}

BENCHMARK(PutAndTake)->ArgName("kB")->Arg(4)->Arg(64)->Arg(1024);

}  // namespace
