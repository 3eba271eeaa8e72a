#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenvora::parallel {

/// One input map as the build stage sees it: texts borrowed from the record that owns them, for
/// the length of one mergeMaps call. Absent lists are empty and absent elements empty texts.
struct VlqMapView {
  std::string_view mappings;
  std::vector<std::string_view> sources;
  std::vector<std::string_view> sources_content;
  std::vector<std::string_view> names;
  // Left absent by to_view, since mergeMaps reads every map at offset 0; build_map still honours
  // them, for callers that place a map at an offset.
  std::optional<int64_t> line_offset;
  std::optional<int64_t> column_offset;
  // When set, the record's own contents behind `sources_content`, which build_map moves into
  // the map instead of copying them: the record must need them no more.
  std::vector<std::optional<std::string>>* movable_contents = nullptr;
};

}  // namespace zenvora::parallel
