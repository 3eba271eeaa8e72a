#pragma once

// What the sequential reader and the piece reader share: the input's tables as translated into
// the map, and reading the mappings text sequentially from a known point on.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "zenvora/sourcemap/error.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::sourcemap::reading {

/// For each input source and name, its index in the map.
struct InputTables {
  std::vector<uint32_t> sources;
  std::vector<uint32_t> names;
};

/// Adds the input's sources, names and contents to `map`; fails as set_source_content fails.
Result<InputTables, SourceMapError> import_input_tables(
    SourceMap& map, const std::vector<std::string_view>& sources,
    const std::vector<std::string_view>& sources_content,
    const std::vector<std::string_view>& names);

/// A point of a mappings text between two segments, with the running values there.
struct TextPoint {
  std::size_t offset = 0;
  int64_t line = 0;
  int64_t column = 0;
  int64_t source = 0;
  int64_t original_line = 0;
  int64_t original_column = 0;
  int64_t name = 0;
};

/// Reads `mappings` from `from` to its end into `map`, exactly as a read from the start would
/// continue there; the first fault ends the reading.
Status read_mappings_from(SourceMap& map, std::string_view mappings, const InputTables& tables,
                          const TextPoint& from, int64_t column_offset);

}  // namespace zenvora::sourcemap::reading
