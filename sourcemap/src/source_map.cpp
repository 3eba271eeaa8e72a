#include "zenvora/sourcemap/source_map.h"

#include <utility>

#include "zenvora/sourcemap/path_rules.h"

namespace zenvora::sourcemap {

SourceMap::SourceMap(std::string root) : project_root(std::move(root)) {}

uint32_t SourceMap::add_source(std::string_view source) {
  return source_index_.find_or_append_owned(sources, normalize_source_path(project_root, source));
}

uint32_t SourceMap::add_name(std::string_view name) {
  return name_index_.find_or_append(names, name);
}

Status SourceMap::set_source_content(uint32_t source_index, std::string_view content) {
  if (source_index >= sources.size()) {
    return SourceMapError{SourceMapErrorKind::SourceIndexOutOfRange, {}};
  }
  if (source_index < sources_content.size()) {
    sources_content[source_index].assign(content);
    return {};
  }
  sources_content.resize(source_index);
  sources_content.emplace_back(content);
  return {};
}

}  // namespace zenvora::sourcemap
