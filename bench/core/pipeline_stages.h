#pragma once

// The stages of one mergeMaps + toString call, run from C++ on a case's texts so that each can
// be timed alone: the same library calls, in the same order, as the binding makes.

#include <optional>
#include <string>
#include <vector>

#include "case_texts.h"
#include "zenvora/core/vlq_map_view.h"
#include "zenvora/record/vlq_map.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::bench {

/// Reads every text into a record on the pool, each at its index; nothing when a text is not a
/// valid record.
std::optional<std::vector<record::VlqMap>> read_records(const CaseTexts& texts);

/// The views of `records`, in order.
std::vector<core::VlqMapView> make_views(const std::vector<record::VlqMap>& records);

/// Builds one engine map per view on the pool, each at its index; nothing when one fails.
std::optional<std::vector<sourcemap::SourceMap>> build_maps(
    const std::vector<core::VlqMapView>& views);

/// Composes `maps` from the last towards the first; nothing when a composition fails. The results
/// composed on the way go to `done` instead of being released: the pipeline releases them on the
/// pool while it composes, so their release is not part of the composition's time.
std::optional<sourcemap::SourceMap> compose_chain(std::vector<sourcemap::SourceMap>& maps,
                                                  std::vector<sourcemap::SourceMap>& done);

}  // namespace zenvora::bench
