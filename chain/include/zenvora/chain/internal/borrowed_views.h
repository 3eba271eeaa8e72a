#pragma once

// For the tests and benchmarks, which build maps from one set of records many times; the
// mergeMaps call builds once and uses to_views_taking_contents.

#include <vector>

#include "zenvora/formats/vlq_map.h"
#include "zenvora/parallel/vlq_map_view.h"

namespace zenvora::chain {

/// The views of `records`, in order, borrowing their texts (see to_view).
std::vector<parallel::VlqMapView> to_views(const std::vector<formats::VlqMap>& records);

}  // namespace zenvora::chain
