#include <benchmark/benchmark.h>

#include <string>

#include "engine_fixtures.h"
#include "zenvora/sourcemap/vlq_writer.h"

namespace zenvora::bench {
namespace {

// The generated text is canonical, so writing what was read must give it back byte for byte;
// a benchmark of a writer that gets it wrong would measure nothing.
bool writes_generated_text(sourcemap::SourceMap& map, const GeneratedMap& generated) {
  std::string text;
  sourcemap::append_vlq_mappings(map, text);
  return text == generated.mappings;
}

// The mappings text alone, into a fresh string each time.
void BM_append_vlq_mappings(benchmark::State& state) {
  const GeneratedMap& generated = large_generated_map();
  sourcemap::SourceMap map = read_generated_map(generated);
  if (!writes_generated_text(map, generated)) state.SkipWithError("written text differs");
  for (auto _ : state) {
    std::string text;
    sourcemap::append_vlq_mappings(map, text);
    benchmark::DoNotOptimize(text.data());
  }
  report_bytes_per_iteration(state, generated.mappings.size());
}
BENCHMARK(BM_append_vlq_mappings)->Unit(benchmark::kMillisecond);

// The whole EncodedMap: the text plus copies of the names, sources and contents.
void BM_write_vlq(benchmark::State& state) {
  const GeneratedMap& generated = large_generated_map();
  sourcemap::SourceMap map = read_generated_map(generated);
  if (!writes_generated_text(map, generated)) state.SkipWithError("written text differs");
  for (auto _ : state) {
    sourcemap::EncodedMap encoded = sourcemap::write_vlq(map);
    benchmark::DoNotOptimize(encoded.mappings.data());
  }
  report_bytes_per_iteration(state, generated.mappings.size());
}
BENCHMARK(BM_write_vlq)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zenvora::bench
