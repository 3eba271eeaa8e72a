#pragma once

// The stages of one mergeMaps call and of the toString that follows it, in the order they run:
//   1. take texts      the caller hands over each input map's UTF-8 text (TakeText)
//   2. read records    read_records: every text into a record, on the pool
//   3. build maps      to_views_taking_contents, then build_maps: one engine map per record,
//                      on the pool
//   4. compose         compose_chain: from the last map towards the first
//   5. write           encode_document: encode_map once, then the JSON document of the result
// merge_maps runs stages 3 and 4 on views made by the caller.

#include <cstddef>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "zenvora/chain/native_source_map.h"
#include "zenvora/chain/record_views.h"
#include "zenvora/formats/input_text.h"
#include "zenvora/formats/vlq_map.h"
#include "zenvora/parallel/binding_error.h"
#include "zenvora/parallel/vlq_map_view.h"
#include "zenvora/sourcemap/result.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::chain {

using MapResult = Result<sourcemap::SourceMap, parallel::BindingError>;

/// Gives the text of input `index`; read_records calls it once per index, on the pool, and
/// releases the text as soon as it is read.
using TakeText = std::function<formats::InputText(std::size_t index)>;

using RecordsResult = Result<std::vector<formats::VlqMap>, parallel::BindingError>;

/// Takes and reads texts 0 to `count` - 1 on the pool; record i comes from text i. Fails for
/// the lowest failing index, whatever the scheduling was: an InvalidInput error naming that
/// index, "Failed to parse source map at index `i`: " + its fault (formats::ReadFault::describe),
/// or OutOfMemory (naming no map) when memory ran out on the way. `total_bytes`, the texts' size
/// when known, keeps a small input on the calling thread (see kPoolMinimumBytes).
RecordsResult read_records(std::size_t count, const TakeText& take_text,
                           std::size_t total_bytes = std::numeric_limits<std::size_t>::max());

/// The views of `records`, in order, each map built from a view taking its record's contents
/// over (see to_view_taking_contents).
std::vector<parallel::VlqMapView> to_views_taking_contents(std::vector<formats::VlqMap>& records);

/// A new map (empty project root) filled from `view` with add_vlq_map; absent offsets read as 0.
/// Fails with Internal for an engine error and with OutOfMemory when memory runs out.
MapResult build_map(const parallel::VlqMapView& view);

/// Builds one map per view on the pool, map i from view i; on a failure the workers stop taking
/// views, every built map is released and one error is returned (OutOfMemory when memory runs
/// out).
Result<std::vector<sourcemap::SourceMap>, parallel::BindingError> build_maps(
    std::span<const parallel::VlqMapView> views);

/// Composes `maps` (at least one) from the last towards the first with extends; the result
/// leads from map 0's generated file to the last map's sources. Each result composed on the way
/// is released on the pool while the next composition runs. Fails with Internal for an engine
/// error and with OutOfMemory when memory runs out.
MapResult compose_chain(std::vector<sourcemap::SourceMap> maps);

/// Stages 3 and 4: builds one map per view and composes them. Requires at least one view.
MapResult merge_maps(std::span<const parallel::VlqMapView> views);

/// The mappings text of `map` (sorting its lines) with its tables, moved out of it, the text
/// written in pieces on the pool for a large map. Running out of memory leaves the map whole.
sourcemap::EncodedMap encode_map(sourcemap::SourceMap& map);

/// The JSON document text of the record, a large one escaped in pieces on the pool. The first
/// call encodes the record's map into `last_encoded` and releases the map; every later call
/// writes the document from `last_encoded` alone. Fails only with OutOfMemory, leaving the
/// record as it was.
Result<std::string, parallel::BindingError> encode_document(NativeSourceMap& record);

}  // namespace zenvora::chain
