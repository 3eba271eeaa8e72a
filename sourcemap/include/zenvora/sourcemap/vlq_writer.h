#pragma once

#include <string>

#include "zenvora/sourcemap/encoded_map.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::sourcemap {

/// Appends the VLQ mappings text of `map` to `out`: one ";"-separated group per line, segments
/// in column order. Sorts every line of the map. Cannot fail: the text is ASCII.
void append_vlq_mappings(SourceMap& map, std::string& out);

/// The mappings text of `map` with copies of its names, sources and contents. Sorts every line.
EncodedMap write_vlq(SourceMap& map);

}  // namespace zenvora::sourcemap
