#pragma once

#include <cstdint>

#include "zenvora/sourcemap/mapping.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::sourcemap {

/// The entry of generated line `line` chosen for `column`, or nullptr when the line does not
/// exist or has no entries. Sorts the line first if needed, hence the mutable map.
///
/// Choice: an entry at exactly `column` (by the binary search's probe order when several share
/// it); between two entries the earlier one; before the first entry the first; after the last
/// entry the last.
const Mapping* find_closest_mapping(SourceMap& map, uint32_t line, uint32_t column);

}  // namespace zenvora::sourcemap
