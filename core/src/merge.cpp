#include "zenvora/core/merge.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "background_release.h"
#include "first_failure.h"
#include "zenvora/core/thread_pool.h"
#include "zenvora/sourcemap/chain_tables.h"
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

/// Composes `maps` from the last towards the first; every slot must hold a map. The tables of
/// the whole chain are joined once into the first map's, so the mappings of the last map are
/// translated into them at the first link and later links keep the indices they find.
MapResult compose_chain(std::vector<std::optional<SourceMap>>& maps) {
  if (maps.size() == 1) return std::move(*maps.front());
  std::vector<SourceMap*> chain;
  chain.reserve(maps.size());
  for (std::optional<SourceMap>& map : maps) chain.push_back(&*map);
  const sourcemap::ChainTranslation translation = sourcemap::join_chain_tables(chain);
  const auto kept_sources = sourcemap::IndexTranslation::unchanged(maps.front()->sources.size());
  const auto kept_names = sourcemap::IndexTranslation::unchanged(maps.front()->names.size());

  // Each result composed so far is of no use once the next map has been composed through it;
  // it is released on the pool during the next composition rather than before it.
  BackgroundRelease done;
  SourceMap result = std::move(*maps.back());
  maps.back().reset();
  for (std::size_t index = maps.size() - 1; index-- > 0;) {
    const bool first_link = index + 2 == maps.size();
    SourceMap& map = *maps[index];
    sourcemap::Status status = sourcemap::remap_mappings(
        map, result,
        first_link ? sourcemap::IndexTranslation::through(translation.sources) : kept_sources,
        first_link ? sourcemap::IndexTranslation::through(translation.names) : kept_names);
    if (!status.ok()) return BindingError::from_engine(std::move(status).error());
    done.release(std::move(result));
    result = std::move(map);
    maps[index].reset();
  }
  return result;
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
