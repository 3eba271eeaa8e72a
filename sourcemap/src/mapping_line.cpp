#include "zenvora/sourcemap/mapping_line.h"

#include <algorithm>

namespace zenvora::sourcemap {

void MappingLine::add_mapping(const Mapping& entry) {
  if (is_sorted && entry.generated_column < last_column) is_sorted = false;
  entries.push_back(entry);
  last_column = entry.generated_column;
}

void MappingLine::ensure_sorted() {
  if (is_sorted) return;
  // Stable: entries at one column keep their arrival order, which the writer preserves.
  std::stable_sort(entries.begin(), entries.end(), [](const Mapping& a, const Mapping& b) {
    return a.generated_column < b.generated_column;
  });
  is_sorted = true;
}

}  // namespace zenvora::sourcemap
