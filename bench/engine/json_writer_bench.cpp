#include <benchmark/benchmark.h>

#include <string>

#include "engine_fixtures.h"
#include "zenvora/sourcemap/json_writer.h"
#include "zenvora/sourcemap/vlq_writer.h"

namespace zenvora::bench {
namespace {

// Writes the document of the one-million-segment map. The rate is given in mappings text, like
// the other engine benchmarks; document_bytes shows how much more was written (names, sources
// and the escaped contents).
void BM_to_json(benchmark::State& state) {
  sourcemap::SourceMap map = read_generated_map(large_generated_map());
  const sourcemap::EncodedMap encoded = sourcemap::write_vlq(map);
  std::size_t document_bytes = 0;
  for (auto _ : state) {
    const std::string document = sourcemap::to_json(encoded);
    document_bytes = document.size();
    benchmark::DoNotOptimize(document.data());
  }
  report_bytes_per_iteration(state, encoded.mappings.size());
  state.counters["document_bytes"] = static_cast<double>(document_bytes);
  state.counters["document_rate"] = benchmark::Counter(
      static_cast<double>(document_bytes), benchmark::Counter::kIsIterationInvariantRate,
      benchmark::Counter::kIs1024);
}
BENCHMARK(BM_to_json)->Unit(benchmark::kMillisecond);

// Escaping alone, on the contents that a map carries: megabytes of source text.
void BM_append_json_string_contents(benchmark::State& state) {
  const GeneratedMap& generated = previous_generated_map();
  std::size_t content_bytes = 0;
  for (const std::string& content : generated.sources_content) content_bytes += content.size();
  for (auto _ : state) {
    std::string out;
    out.reserve(content_bytes + content_bytes / 8);
    for (const std::string& content : generated.sources_content) {
      sourcemap::append_json_string(content, out);
    }
    benchmark::DoNotOptimize(out.data());
  }
  report_bytes_per_iteration(state, content_bytes);
}
BENCHMARK(BM_append_json_string_contents)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zenvora::bench
