#include <algorithm>
#include <cstddef>

#include "zenvora/sourcemap/closest_entry.h"
#include "zenvora/sourcemap/find_closest_mapping.h"

namespace zenvora::sourcemap {
namespace closest {
namespace {

/// The first position from `begin` to `end` whose entry's column is not below `column`, given
/// that the entries before `begin` are below it and those from `end` on are not.
std::size_t lower_bound_between(std::span<const Mapping> entries, std::size_t begin,
                                std::size_t end, uint32_t column) noexcept {
  const auto found = std::partition_point(
      entries.begin() + static_cast<std::ptrdiff_t>(begin),
      entries.begin() + static_cast<std::ptrdiff_t>(end),
      [column](const Mapping& entry) { return entry.generated_column < column; });
  return static_cast<std::size_t>(found - entries.begin());
}

}  // namespace

std::size_t first_not_below(std::span<const Mapping> entries, uint32_t column) noexcept {
  return lower_bound_between(entries, 0, entries.size(), column);
}

// Out from `hint` in steps that double, then a bisection of the last step.
std::size_t first_not_below(std::span<const Mapping> entries, uint32_t column,
                            std::size_t hint) noexcept {
  const std::size_t count = entries.size();
  if (entries[hint].generated_column < column) {
    std::size_t below = hint;  // an entry known to be below `column`
    std::size_t step = 1;
    std::size_t probe = hint + 1;
    while (probe < count && entries[probe].generated_column < column) {
      below = probe;
      probe = below + step;
      step *= 2;
    }
    return lower_bound_between(entries, below + 1, std::min(probe, count), column);
  }
  std::size_t not_below = hint;  // an entry known not to be below `column`
  std::size_t step = 1;
  while (not_below > 0) {
    const std::size_t probe = not_below > step ? not_below - step : 0;
    if (entries[probe].generated_column < column) {
      return lower_bound_between(entries, probe + 1, not_below, column);
    }
    not_below = probe;
    step *= 2;
  }
  return 0;
}

std::size_t by_binary_search(std::span<const Mapping> entries, uint32_t column) noexcept {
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
      return mid;
    }
  }
  // No entry at `column`: the greatest entry below it, or the first entry when none is below.
  return lo == 0 ? 0 : lo - 1;
}

std::size_t by_galloping(std::span<const Mapping> entries, uint32_t column,
                         std::size_t hint) noexcept {
  const std::size_t count = entries.size();
  const std::size_t at = first_not_below(entries, column, std::min(hint, count - 1));
  if (at < count && entries[at].generated_column == column) {
    // One entry at the column is the one the binary search finds; among several, its probe
    // order decides, and only the search itself can tell.
    const bool tie = at + 1 < count && entries[at + 1].generated_column == column;
    return tie ? by_binary_search(entries, column) : at;
  }
  return at == 0 ? 0 : at - 1;
}

}  // namespace closest

const Mapping* find_closest_mapping(SourceMap& map, uint32_t line, uint32_t column) {
  if (line >= map.mapping_lines.size()) return nullptr;
  const std::span<const Mapping> entries = map.mapping_lines.entries(line);
  if (entries.empty()) return nullptr;
  map.mapping_lines.ensure_sorted(line);
  return &entries[closest::by_binary_search(entries, column)];
}

}  // namespace zenvora::sourcemap
