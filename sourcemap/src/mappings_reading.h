#pragma once

// What the piece reader shares with the sequential reader: reading the mappings text
// sequentially from a known point on.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "table_import.h"
#include "zenvora/sourcemap/error.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::sourcemap::reading {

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
Status read_mappings_from(SourceMap& map, std::string_view mappings, const ImportedTables& tables,
                          const TextPoint& from, int64_t column_offset);

/// Reads `mappings` from `from` up to offset `to`, which falls after a separator or at the end,
/// as read_mappings_from does, and returns the point reached there; the first fault ends the
/// reading.
Result<TextPoint, SourceMapError> read_mappings_up_to(SourceMap& map, std::string_view mappings,
                                                      const ImportedTables& tables,
                                                      const TextPoint& from, std::size_t to,
                                                      int64_t column_offset);

}  // namespace zenvora::sourcemap::reading
