#include "pipeline_stages.h"

#include <atomic>
#include <utility>

#include "zenvora/core/merge.h"
#include "zenvora/core/thread_pool.h"
#include "zenvora/sourcemap/compose.h"

namespace zenvora::bench {

namespace {

/// Runs `make(i)` for every index on the pool, as the pipeline does, and collects the values in
/// index order; nothing when any call failed.
template <class T, class Make>
std::optional<std::vector<T>> collect_in_parallel(std::size_t count, Make make) {
  std::vector<std::optional<T>> slots(count);
  std::atomic<bool> failed = false;
  core::parallel_for_index(count, [&](std::size_t i) {
    auto made = make(i);
    if (made.ok()) {
      slots[i] = std::move(made).value();
    } else {
      failed = true;
    }
  });
  if (failed) return std::nullopt;
  std::vector<T> values;
  values.reserve(count);
  for (auto& slot : slots) values.push_back(std::move(*slot));
  return values;
}

}  // namespace

std::optional<std::vector<record::VlqMap>> read_records(const CaseTexts& texts) {
  return collect_in_parallel<record::VlqMap>(texts.texts.size(), [&](std::size_t i) {
    return record::from_json_padded(texts.texts[i].data(), texts.lengths[i], texts.texts[i].size());
  });
}

std::vector<core::VlqMapView> make_views(const std::vector<record::VlqMap>& records) {
  std::vector<core::VlqMapView> views;
  views.reserve(records.size());
  for (const auto& record : records) views.push_back(core::to_view(record));
  return views;
}

std::optional<std::vector<sourcemap::SourceMap>> build_maps(
    const std::vector<core::VlqMapView>& views) {
  return collect_in_parallel<sourcemap::SourceMap>(
      views.size(), [&](std::size_t i) { return core::build_map(views[i]); });
}

std::optional<sourcemap::SourceMap> compose_chain(std::vector<sourcemap::SourceMap>& maps,
                                                  std::vector<sourcemap::SourceMap>& done) {
  sourcemap::SourceMap result = std::move(maps.back());
  for (std::size_t index = maps.size() - 1; index-- > 0;) {
    if (!sourcemap::extends(maps[index], result).ok()) return std::nullopt;
    done.push_back(std::move(result));
    result = std::move(maps[index]);
  }
  return result;
}

}  // namespace zenvora::bench
