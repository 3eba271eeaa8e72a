#pragma once

// The maps that the engine benchmarks share, generated once per process.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "generated_map.h"
#include "zenvora/sourcemap/source_map.h"
#include "zenvora/sourcemap/vlq_reader.h"

namespace zenvora::bench {

/// The previous map of a composition: one million segments over 200 sources.
inline const GeneratedMap& previous_generated_map() {
  static const GeneratedMap map = generate_map(GeneratorOptions{.seed = 2});
  return map;
}

/// The main benchmark map: one million segments over one intermediate file whose lines are
/// those of previous_generated_map(), so that it composes through that map.
inline const GeneratedMap& large_generated_map() {
  static const GeneratedMap map = generate_map(GeneratorOptions{
      .seed = 1,
      .source_count = 1,
      .content_bytes_per_source = 200'000,
      .original_line_limit = static_cast<uint32_t>(previous_generated_map().line_count),
  });
  return map;
}

/// Reports the rate of `bytes` handled by every iteration (SetBytesProcessed in total bytes).
inline void report_bytes_per_iteration(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

/// An engine map read from `generated`; aborts the benchmark program if reading fails, since
/// every figure would be meaningless then.
inline sourcemap::SourceMap read_generated_map(const GeneratedMap& generated) {
  sourcemap::SourceMap map;
  const sourcemap::Status status =
      sourcemap::add_vlq_map(map, generated.mappings, as_views(generated.sources),
                             as_views(generated.sources_content), as_views(generated.names), 0, 0);
  if (!status.ok()) {
    std::string message = "generated map does not read: ";
    message += sourcemap::to_string(status.error().kind);
    throw std::runtime_error(message);
  }
  return map;
}

}  // namespace zenvora::bench
