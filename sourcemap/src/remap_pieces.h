#pragma once

// For the tests, which check remap_piece against remap_mappings on inputs whose indices are not
// known to be covered; the chain itself knows they are and calls sort_looked_up_lines.

#include "zenvora/sourcemap/compose.h"

namespace zenvora::sourcemap {

/// Readies `previous` for remap_piece: true when no remapping through it can fail, after
/// sorting the lines of `previous` that the entries of `map` look up. When false, remap_mappings
/// must be used instead, as it stops at the failing entry.
bool prepare_remap_in_pieces(const SourceMap& map, SourceMap& previous,
                             const IndexTranslation& sources, const IndexTranslation& names);

}  // namespace zenvora::sourcemap
