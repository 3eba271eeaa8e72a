#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zenvora/remap/map_document.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::remap {

/// A document's mappings decoded into one flattened map, ready for lookups. The segments'
/// source indices count the flattened sources; their names index `segments.names`.
struct DecodedMap {
  sourcemap::SourceMap segments;
  /// Per flattened source: its `sourcesContent` element when that is a string.
  std::vector<std::optional<std::string_view>> contents;
  /// Per flattened source: whether `ignoreList` (or `x_google_ignoreList`) holds its index.
  std::vector<bool> ignored;
};

/// Decodes `document`. Segments may name source indices below `source_slots` (at least the
/// document's source count: a transformation map of an array input has one slot whatever its
/// sources). Fails with a message saying what is wrong.
Result<DecodedMap, std::string> decode_document(const MapDocument& document,
                                                std::size_t source_slots);

}  // namespace zenvora::remap
