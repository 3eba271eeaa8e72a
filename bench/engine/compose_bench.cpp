#include <benchmark/benchmark.h>

#include "engine_fixtures.h"
#include "zenvora/sourcemap/compose.h"

namespace zenvora::bench {
namespace {

// Composes the one-million-segment map through another of one million segments. Each iteration
// works on a fresh copy, made outside the timing; the previous map's lines are sorted by the
// first iteration already, as they would be after a first composition.
void BM_extends(benchmark::State& state) {
  const sourcemap::SourceMap map = read_generated_map(large_generated_map());
  sourcemap::SourceMap previous = read_generated_map(previous_generated_map());
  for (auto _ : state) {
    state.PauseTiming();
    sourcemap::SourceMap composed = map;
    state.ResumeTiming();
    if (!sourcemap::extends(composed, previous).ok()) state.SkipWithError("composition failed");
    state.PauseTiming();
    { const sourcemap::SourceMap released = std::move(composed); }
    state.ResumeTiming();
  }
  report_bytes_per_iteration(state, large_generated_map().mappings.size());
}
BENCHMARK(BM_extends)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zenvora::bench
