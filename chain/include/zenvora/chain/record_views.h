#pragma once

#include "zenvora/formats/vlq_map.h"
#include "zenvora/parallel/vlq_map_view.h"

namespace zenvora::chain {

/// A view borrowing `record`'s texts: absent lists become empty, absent elements empty texts,
/// and both offsets are left absent (mergeMaps reads every map at offset 0).
parallel::VlqMapView to_view(const formats::VlqMap& record);

/// As to_view, but the map built from the view takes `record`'s contents over (see
/// parallel::VlqMapView::movable_contents).
parallel::VlqMapView to_view_taking_contents(formats::VlqMap& record);

}  // namespace zenvora::chain
