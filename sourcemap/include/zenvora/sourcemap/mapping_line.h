#pragma once

#include <cstdint>
#include <vector>

#include "zenvora/sourcemap/mapping.h"

namespace zenvora::sourcemap {

/// The mappings of one generated line, kept in arrival order until a lookup or a write needs
/// column order; `is_sorted` remembers whether they are known to be in column order.
struct MappingLine {
  std::vector<Mapping> entries;
  uint32_t last_column = 0;
  bool is_sorted = true;

  /// Appends one entry, noting when it breaks column order.
  // Inline: the reader calls it once per segment from another file.
  void add_mapping(const Mapping& entry) {
    if (entry.generated_column < last_column) is_sorted = false;
    entries.push_back(entry);
    last_column = entry.generated_column;
  }

  /// Sorts the entries by generated column (stable) unless they are already known to be sorted.
  void ensure_sorted() {
    if (!is_sorted) [[unlikely]]
      sort_entries();
  }

  friend bool operator==(const MappingLine&, const MappingLine&) = default;

 private:
  void sort_entries();
};

}  // namespace zenvora::sourcemap
