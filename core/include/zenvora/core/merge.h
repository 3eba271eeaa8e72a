#pragma once

#include <span>

#include "zenvora/core/binding_error.h"
#include "zenvora/core/vlq_map_view.h"
#include "zenvora/sourcemap/result.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::core {

using MapResult = Result<sourcemap::SourceMap, BindingError>;

/// A new map (empty project root) filled from `view` with add_vlq_map; absent offsets read as 0.
/// Fails with Internal for an engine error and with OutOfMemory when memory runs out.
MapResult build_map(const VlqMapView& view);

/// Builds one map per view on the thread pool, then composes them from the last towards the
/// first with extends; the result leads from view 0's generated file to the last view's sources.
/// Requires at least one view. On failure (an OutOfMemory error when memory runs out) every built
/// map is released and one error returned.
MapResult merge_maps(std::span<const VlqMapView> views);

}  // namespace zenvora::core
