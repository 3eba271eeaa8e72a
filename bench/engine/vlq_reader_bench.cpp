#include <benchmark/benchmark.h>

#include <memory>

#include "engine_fixtures.h"
#include "zenvora/sourcemap/vlq_piece_reader.h"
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

// The same map read in pieces, all on this thread: what decoding pieces on their own and placing
// them afterwards costs beside the sequential read, before any thread shares the work. The
// decoding buffers are kept between reads, as the pipeline keeps them.
void BM_vlq_piece_reader(benchmark::State& state) {
  const GeneratedMap& generated = large_generated_map();
  sourcemap::VlqPieceBuffers buffers;
  for (auto _ : state) {
    auto map = std::make_unique<sourcemap::SourceMap>();
    auto reader = sourcemap::VlqPieceReader::start(
        *map, generated.mappings, as_views(generated.sources), as_views(generated.sources_content),
        as_views(generated.names), 0, 0,
        sourcemap::PieceCuts{static_cast<std::size_t>(state.range(0))}, &buffers);
    if (!reader.ok()) state.SkipWithError("generated map does not read");
    for (std::size_t i = 0; i < reader.value().piece_count(); ++i) reader.value().decode(i);
    reader.value().assemble();
    for (std::size_t i = 0; i < reader.value().placed_count(); ++i) reader.value().place(i);
    if (!reader.value().finish().ok()) state.SkipWithError("generated map does not read");
    state.PauseTiming();
    map.reset();
    state.ResumeTiming();
  }
  report_bytes_per_iteration(state, generated.mappings.size());
}
BENCHMARK(BM_vlq_piece_reader)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zenvora::bench
