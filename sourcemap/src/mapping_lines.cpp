#include "zenvora/sourcemap/mapping_lines.h"

#include <algorithm>
#include <iterator>

namespace zenvora::sourcemap {

void MappingLines::add_lines_up_to(uint32_t line) {
  const std::size_t needed = std::size_t{line} + 1;
  if (lines_.size() >= needed) return;
  // New lines are empty: each ends where the entries end.
  lines_.resize(needed, Line{entries_.size(), 0, true});
}

void MappingLines::insert_before_later_lines(uint32_t line, const Mapping& entry) {
  note_column(lines_[line], entry.generated_column);
  const auto at = static_cast<std::ptrdiff_t>(lines_[line].end);
  entries_.insert(entries_.begin() + at, entry);
  for (std::size_t later = line; later < lines_.size(); ++later) ++lines_[later].end;
}

void MappingLines::sort_line(std::size_t line) {
  const std::span<Mapping> span = entries(line);
  // Stable: entries at one column keep their arrival order, which the writer preserves and the
  // lookup's choice among equal columns depends on.
  std::stable_sort(span.begin(), span.end(), [](const Mapping& a, const Mapping& b) {
    return a.generated_column < b.generated_column;
  });
  lines_[line].is_sorted = true;
}

}  // namespace zenvora::sourcemap
