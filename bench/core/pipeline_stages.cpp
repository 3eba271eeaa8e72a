#include "pipeline_stages.h"

#include <atomic>
#include <utility>

#include "zenvora/core/merge.h"
#include "zenvora/core/thread_pool.h"
#include "zenvora/sourcemap/compose.h"

namespace zenvora::bench {

std::optional<std::vector<binding::VlqMap>> read_records(const CaseTexts& texts) {
  std::vector<std::optional<binding::VlqMap>> slots(texts.texts.size());
  std::atomic<bool> failed = false;
  core::parallel_for_index(slots.size(), [&](std::size_t i) {
    auto record =
        binding::from_json_padded(texts.texts[i].data(), texts.lengths[i], texts.texts[i].size());
    if (record.ok()) {
      slots[i] = std::move(record).value();
    } else {
      failed = true;
    }
  });
  if (failed) return std::nullopt;
  std::vector<binding::VlqMap> records;
  records.reserve(slots.size());
  for (auto& slot : slots) records.push_back(std::move(*slot));
  return records;
}

std::vector<core::VlqMapView> make_views(const std::vector<binding::VlqMap>& records) {
  std::vector<core::VlqMapView> views;
  views.reserve(records.size());
  for (const auto& record : records) views.push_back(binding::to_view(record));
  return views;
}

std::optional<std::vector<sourcemap::SourceMap>> build_maps(
    const std::vector<core::VlqMapView>& views) {
  std::vector<std::optional<sourcemap::SourceMap>> slots(views.size());
  std::atomic<bool> failed = false;
  core::parallel_for_index(views.size(), [&](std::size_t i) {
    auto built = core::build_map(views[i]);
    if (built.ok()) {
      slots[i] = std::move(built).value();
    } else {
      failed = true;
    }
  });
  if (failed) return std::nullopt;
  std::vector<sourcemap::SourceMap> maps;
  maps.reserve(slots.size());
  for (auto& slot : slots) maps.push_back(std::move(*slot));
  return maps;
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
