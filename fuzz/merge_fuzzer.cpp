// The mergeMaps model on up to four fuzzed mappings texts split at "|": the maps built on the
// thread pool and composed must equal the same chain built and composed on this thread, and the
// merge must fail exactly when one of the texts does not read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz_map_input.h"
#include "map_invariants.h"
#include "zenvora/chain/pipeline.h"
#include "zenvora/sourcemap/compose.h"

namespace {

using zenvora::sourcemap::SourceMap;

/// The chain composed one map at a time on this thread, or nothing when a text does not read.
std::optional<SourceMap> compose_sequentially(const std::vector<std::string_view>& texts,
                                              const zenvora::fuzz::MapShape& shape) {
  std::optional<SourceMap> result;
  for (std::size_t index = texts.size(); index-- > 0;) {
    SourceMap map;
    if (!zenvora::fuzz::read_fuzzed_map(map, texts[index], shape)) return std::nullopt;
    if (result) zenvora::fuzz::require(zenvora::sourcemap::extends(map, *result).ok(), "extends");
    result = std::move(map);
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  auto shape = zenvora::fuzz::shape_from_byte(data[0]);
  // mergeMaps reads every map at offset 0.
  shape.line_offset = 0;
  shape.column_offset = 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string_view> texts;
  while (texts.size() < 3 && rest.find('|') != std::string_view::npos) {
    texts.push_back(rest.substr(0, rest.find('|')));
    rest.remove_prefix(texts.back().size() + 1);
  }
  texts.push_back(rest);

  std::vector<zenvora::parallel::VlqMapView> views;
  for (const std::string_view text : texts) {
    zenvora::parallel::VlqMapView view;
    view.mappings = text;
    view.sources.assign(zenvora::fuzz::kSources, zenvora::fuzz::kSources + shape.source_count);
    view.sources_content.assign(zenvora::fuzz::kContents,
                                zenvora::fuzz::kContents + shape.source_count);
    view.names.assign(zenvora::fuzz::kNames, zenvora::fuzz::kNames + shape.name_count);
    views.push_back(std::move(view));
  }
  const auto merged = zenvora::chain::merge_maps(views);
  const auto expected = compose_sequentially(texts, shape);
  zenvora::fuzz::require(merged.ok() == expected.has_value(), "merge fails differently");
  if (!merged.ok()) return 0;
  zenvora::fuzz::check_map_invariants(merged.value());
  zenvora::fuzz::require(zenvora::fuzz::same_map(merged.value(), *expected), "pool result differs");
  return 0;
}
