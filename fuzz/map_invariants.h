#pragma once

#include <cstdio>
#include <cstdlib>

#include "zenvora/sourcemap/source_map.h"

namespace zenvora::fuzz {

/// Aborts (a finding for libFuzzer) with `what` when `condition` is false.
inline void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

/// Whether two maps hold the same tables and the same lines.
inline bool same_map(const sourcemap::SourceMap& a, const sourcemap::SourceMap& b) {
  return a.sources == b.sources && a.sources_content == b.sources_content && a.names == b.names &&
         a.mapping_lines == b.mapping_lines;
}

/// Checks what every map must keep whatever its input: indices inside its own tables, contents
/// no longer than sources, and a line flagged sorted really in column order.
inline void check_map_invariants(const sourcemap::SourceMap& map) {
  require(map.sources_content.size() <= map.sources.size(), "more contents than sources");
  for (const sourcemap::MappingLine& line : map.mapping_lines) {
    for (std::size_t i = 0; i < line.entries.size(); ++i) {
      const sourcemap::Mapping& entry = line.entries[i];
      if (line.is_sorted && i > 0) {
        require(line.entries[i - 1].generated_column <= entry.generated_column,
                "line flagged sorted is out of column order");
      }
      if (!entry.has_original()) continue;
      require(entry.source() < map.sources.size(), "source index outside the sources");
      require(!entry.has_name() || entry.name() < map.names.size(), "name index outside the names");
    }
  }
}

}  // namespace zenvora::fuzz
