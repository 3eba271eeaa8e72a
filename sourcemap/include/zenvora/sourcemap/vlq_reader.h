#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "zenvora/sourcemap/error.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::sourcemap {

/// Reads one input map into `map`: adds its sources, names and contents, then every segment of
/// the VLQ `mappings` text, with generated lines shifted by `line_offset` and every line starting
/// at `column_offset`. The three lists are taken over and released before the call returns.
///
/// Fails at the first fault of the text with the matching SourceMapErrorKind; what was added
/// before the fault stays in the map.
Status add_vlq_map(SourceMap& map, std::string_view mappings, std::vector<std::string_view> sources,
                   std::vector<std::string_view> sources_content,
                   std::vector<std::string_view> names, int64_t line_offset, int64_t column_offset);

/// Decodes the VLQ `mappings` text alone into `map`, whose tables it leaves as they are: a
/// segment keeps the source index it names, which must be below `source_count`, and name index
/// k becomes `names[k]` (indices into the map's names that the caller has added). Reads and fails
/// as add_vlq_map does, from line 0 and column 0.
Status add_vlq_mappings(SourceMap& map, std::string_view mappings, std::size_t source_count,
                        std::vector<uint32_t> names);

}  // namespace zenvora::sourcemap
