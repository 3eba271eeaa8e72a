#include "zenvora/sourcemap/mapping_line.h"

#include <algorithm>

namespace zenvora::sourcemap {

void MappingLine::sort_entries() {
  // Stable: entries at one column keep their arrival order, which the writer preserves.
  std::stable_sort(entries.begin(), entries.end(), [](const Mapping& a, const Mapping& b) {
    return a.generated_column < b.generated_column;
  });
  is_sorted = true;
}

}  // namespace zenvora::sourcemap
