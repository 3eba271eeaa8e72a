#include "zenvora/core/merge.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "background_release.h"
#include "first_failure.h"
#include "zenvora/core/thread_pool.h"
#include "zenvora/sourcemap/compose.h"
#include "zenvora/sourcemap/vlq_reader.h"

namespace zenvora::core {

namespace {

using sourcemap::SourceMap;

/// One map per view, at the view's index; empty slots when the stage stopped on a failure.
struct BuildStageOutcome {
  std::vector<std::optional<SourceMap>> maps;
  std::optional<BindingError> failure;
};

BuildStageOutcome build_all(std::span<const VlqMapView> views) {
  BuildStageOutcome outcome;
  outcome.maps.resize(views.size());
  FirstFailure failure;
  parallel_for_index(views.size(), [&](std::size_t index) {
    if (failure.stop_requested()) return;
    MapResult built = build_map(views[index]);
    if (!built.ok()) {
      failure.offer(std::move(built).error());
      return;
    }
    // A map finished after another view failed is of no use: the call fails anyway.
    if (failure.stop_requested()) return;
    outcome.maps[index] = std::move(built).value();
  });
  outcome.failure = failure.take();
  // std::mutex::try_lock may fail spuriously, so a raised flag can come without a stored error;
  // the stage has still failed and its slots are incomplete. Engine errors carry no detail, so
  // this reads exactly like a stored one.
  if (!outcome.failure && failure.stop_requested()) outcome.failure = BindingError{};
  return outcome;
}

/// Composes `maps` from the last towards the first; every slot must hold a map.
MapResult compose_chain(std::vector<std::optional<SourceMap>>& maps) {
  std::vector<SourceMap*> chain;
  chain.reserve(maps.size());
  for (std::optional<SourceMap>& map : maps) chain.push_back(&*map);
  // Each result composed so far is of no use once the next map has been composed through it;
  // it is released on the pool during the next composition rather than before it.
  BackgroundRelease done;
  sourcemap::Status status = sourcemap::compose_chain(chain, [&](std::size_t index) {
    done.release(std::move(*maps[index]));
    maps[index].reset();
  });
  if (!status.ok()) return BindingError::from_engine(std::move(status).error());
  return std::move(*maps.front());
}

}  // namespace

MapResult build_map(const VlqMapView& view) {
  SourceMap map{std::string{}};
  // add_vlq_map consumes its lists, so it gets fresh copies of the view's.
  sourcemap::Status status =
      sourcemap::add_vlq_map(map, view.mappings, view.sources, view.sources_content, view.names,
                             view.line_offset.value_or(0), view.column_offset.value_or(0));
  if (!status.ok()) return BindingError::from_engine(std::move(status).error());
  return map;
}

MapResult merge_maps(std::span<const VlqMapView> views) {
  if (views.empty())
    return BindingError{std::string{"no map to merge"}, BindingErrorKind::Internal};
  BuildStageOutcome stage = build_all(views);
  if (stage.failure) return std::move(*stage.failure);
  return compose_chain(stage.maps);
}

}  // namespace zenvora::core
