#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "zenvora/sourcemap/error.h"
#include "zenvora/sourcemap/result.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::sourcemap {

/// For each source and each name handed to import_tables, its index in the map; several may
/// share one index after normalising.
struct ImportedTables {
  std::vector<uint32_t> sources;
  std::vector<uint32_t> names;
};

/// The tables of a text read alone, into a map whose tables its caller fills: each of the
/// `source_count` sources stays the index it is, and the names translate as `names` says.
inline ImportedTables tables_as_given(std::size_t source_count, std::vector<uint32_t> names) {
  ImportedTables tables;
  tables.sources.resize(source_count);
  std::iota(tables.sources.begin(), tables.sources.end(), uint32_t{0});
  tables.names = std::move(names);
  return tables;
}

/// Adds `sources` and `names` (lists of texts) to `map`, then sets the content of each of the
/// first min(contents, sources) sources on the source it became; contents past the sources have
/// no source to belong to and are skipped. Both the reader and the composition import this way.
template <class Sources, class Contents, class Names>
Result<ImportedTables, SourceMapError> import_tables(SourceMap& map, const Sources& sources,
                                                     const Contents& contents, const Names& names) {
  ImportedTables tables;
  map.reserve_tables(sources.size(), names.size());
  tables.sources.reserve(sources.size());
  for (const auto& source : sources) tables.sources.push_back(map.add_source(source));

  map.add_names(names, tables.names);

  const std::size_t content_count = std::min(contents.size(), sources.size());
  // sources_content can never grow past sources.
  map.sources_content.reserve(
      std::min(map.sources.size(), map.sources_content.size() + content_count));
  for (std::size_t i = 0; i < content_count; ++i) {
    ZV_TRY(map.set_source_content(tables.sources[i], contents[i]));
  }
  return tables;
}

}  // namespace zenvora::sourcemap
