#include <cstddef>

#include "zenvora/sourcemap/find_closest_mapping.h"

namespace zenvora::sourcemap {

const Mapping* find_closest_mapping(SourceMap& map, uint32_t line, uint32_t column) {
  if (line >= map.mapping_lines.size()) return nullptr;
  MappingLine& mapping_line = map.mapping_lines[line];
  if (mapping_line.entries.empty()) return nullptr;
  mapping_line.ensure_sorted();

  const std::vector<Mapping>& entries = mapping_line.entries;
  const std::size_t count = entries.size();
  // This exact probe order decides which of several entries at `column` is chosen.
  std::size_t lo = 0;
  std::size_t hi = count;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const uint32_t mid_column = entries[mid].generated_column;
    if (mid_column < column) {
      lo = mid + 1;
    } else if (mid_column > column) {
      hi = mid;
    } else {
      return &entries[mid];
    }
  }
  // No entry at `column`: the greatest entry below it, or the first entry when none is below.
  if (lo == 0) return &entries[0];
  return &entries[lo - 1];
}

}  // namespace zenvora::sourcemap
