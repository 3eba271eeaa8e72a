#pragma once

// Choosing the entry of a sorted line for a generated column, by binary search or by galloping
// from a nearby position; both choose the same entry.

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

}  // namespace zenvora::sourcemap::closest
