#pragma once

// Choosing the entry of a sorted line for a generated column, by binary search or by galloping
// from a nearby position; both choose the same entry. The galloping search is the one of the
// engine and of the tree's trace, which choose differently among entries at one column.

#include <cstddef>
#include <cstdint>
#include <span>

#include "zenvora/sourcemap/mapping.h"

namespace zenvora::sourcemap::closest {

/// The position of the entry chosen for `column` among `entries` (sorted by column, not empty):
/// an entry at `column` where the binary search's probes first land on one, else the last entry
/// below `column`, else the first entry.
std::size_t by_binary_search(std::span<const Mapping> entries, uint32_t column) noexcept;

/// The same position as by_binary_search, found by galloping out from `hint` (any position).
/// Costs the logarithm of the distance from `hint` rather than of the line's length.
std::size_t by_galloping(std::span<const Mapping> entries, uint32_t column,
                         std::size_t hint) noexcept;

/// The first position of `entries` (sorted by column) whose column is not below `column`, or
/// entries.size(); by bisection.
std::size_t first_not_below(std::span<const Mapping> entries, uint32_t column) noexcept;

/// first_not_below found by galloping out from `hint`, a position of the (non-empty) line.
std::size_t first_not_below(std::span<const Mapping> entries, uint32_t column,
                            std::size_t hint) noexcept;

}  // namespace zenvora::sourcemap::closest
