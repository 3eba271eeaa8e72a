#pragma once

// The stages that split the work on one map over the pool: reading its mappings text in pieces
// (with its tables, or alone), remapping its entries in pieces and writing its mappings text in
// pieces; and the JSON document of a large map, escaped in pieces (write_document). Each gives
// exactly what the engine's sequential operation gives, and runs that operation itself on the
// calling thread when the map is too small to be worth sharing out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zenvora/parallel/vlq_map_view.h"
#include "zenvora/sourcemap/compose.h"
#include "zenvora/sourcemap/encoded_map.h"
#include "zenvora/sourcemap/error.h"
#include "zenvora/sourcemap/json_piece_writer.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::parallel {

/// Escaping runs at gigabytes a second, so a document of less than this many bytes of text is
/// written sooner on the calling thread than the pool's workers wake up and fault in the pages
/// of their pieces.
inline constexpr std::size_t kDocumentPoolMinimumBytes = std::size_t{1} << 20;

/// add_vlq_map of `view` into the fresh `map`, the mappings text decoded in pieces on the pool.
/// A view's movable contents are moved in after a successful read; a failed read leaves them.
sourcemap::Status read_map(sourcemap::SourceMap& map, const VlqMapView& view);

/// add_vlq_mappings of `mappings` into the fresh `map`, a long text decoded in pieces on the pool.
sourcemap::Status read_mappings(sourcemap::SourceMap& map, std::string_view mappings,
                                std::size_t source_count, std::vector<uint32_t> names);

/// The mappings step of one link of a chain (remap_mappings), the entries of a large `map`
/// remapped in pieces on the pool. For maps made by the reader or by a composition only.
sourcemap::Status remap_link(sourcemap::SourceMap& map, sourcemap::SourceMap& previous,
                             const sourcemap::IndexTranslation& sources,
                             const sourcemap::IndexTranslation& names);

/// The mappings text of `map` (append_vlq_mappings), written in pieces on the pool.
std::string write_mappings(sourcemap::SourceMap& map);

/// The JSON document of `encoded` (to_json), a large one measured and escaped in pieces on the
/// pool.
std::string write_document(const sourcemap::EncodedMap& encoded);

/// The JSON document that `writer`'s parts make, a large one cut into pieces and written on the
/// pool, a small one on the calling thread.
std::string write_document(sourcemap::JsonPieceWriter& writer);

}  // namespace zenvora::parallel
