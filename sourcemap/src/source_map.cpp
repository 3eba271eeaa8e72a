/*
 * Keeps a source map's tables of sources and names, where equal texts share one index, and
 * attaches contents to sources by that index, so a source must be added before its content.
 */
#include "zenvora/sourcemap/source_map.h"

#include <utility>

#include "zenvora/sourcemap/path_rules.h"

namespace zenvora::sourcemap {

SourceMap::SourceMap(std::string root) : project_root(std::move(root)) {}

uint32_t SourceMap::add_source(std::string_view source) {
  // The lookup uses the normalised path, so "./a.ts" and "a.ts" get the same index.
  return source_index_.find_or_append_owned(sources, normalize_source_path(project_root, source));
}

uint32_t SourceMap::add_name(std::string_view name) {
  return name_index_.find_or_append(names, name);
}

// Both counts are additions: 10 sources present and 20 announced reserve room for 30.
void SourceMap::reserve_tables(std::size_t source_count, std::size_t name_count) {
  sources.reserve(sources.size() + source_count);
  source_index_.reserve(sources, sources.size() + source_count);
  names.reserve(names.size() + name_count);
  name_index_.reserve(names, names.size() + name_count);
}

namespace {

/// Stores `content` (a view copied or a text moved) as the content of source `source_index`.
template <class Content>
Status store_content(SourceMap& map, uint32_t source_index, Content&& content) {
  // Checked before any write, so a rejected index leaves the map unchanged.
  if (source_index >= map.sources.size()) {
    return SourceMapError{SourceMapErrorKind::SourceIndexOutOfRange, {}};
  }
  if (source_index < map.sources_content.size()) {
    map.sources_content[source_index] = std::forward<Content>(content);
    return {};
  }
  // Sources skipped over get default entries: with one content stored, index 3 resizes to 3, then
  // appends the fourth.
  map.sources_content.resize(source_index);
  map.sources_content.emplace_back(std::forward<Content>(content));
  return {};
}

}  // namespace

Status SourceMap::set_source_content(uint32_t source_index, std::string_view content) {
  return store_content(*this, source_index, content);
}

Status SourceMap::take_source_content(uint32_t source_index, std::string content) {
  return store_content(*this, source_index, std::move(content));
}

}  // namespace zenvora::sourcemap
