#include <benchmark/benchmark.h>

#include <memory>

#include "engine_fixtures.h"
#include "zenvora/sourcemap/vlq_reader.h"

namespace zenvora::bench {
namespace {

// Reads the one-million-segment map into a fresh engine map; the map's release is left out of
// the timing, as the pipeline releases maps long after reading them.
void BM_add_vlq_map(benchmark::State& state) {
  const GeneratedMap& generated = large_generated_map();
  for (auto _ : state) {
    auto map = std::make_unique<sourcemap::SourceMap>();
    const sourcemap::Status status = sourcemap::add_vlq_map(
        *map, generated.mappings, as_views(generated.sources), as_views(generated.sources_content),
        as_views(generated.names), 0, 0);
    if (!status.ok()) state.SkipWithError("generated map does not read");
    state.PauseTiming();
    map.reset();
    state.ResumeTiming();
  }
  report_bytes_per_iteration(state, generated.mappings.size());
  state.counters["segments"] = static_cast<double>(generated.segment_count);
}
BENCHMARK(BM_add_vlq_map)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zenvora::bench
