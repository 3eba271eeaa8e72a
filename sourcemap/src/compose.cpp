#include "zenvora/sourcemap/compose.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "table_import.h"
#include "zenvora/sourcemap/chain_tables.h"
#include "zenvora/sourcemap/find_closest_mapping.h"

namespace zenvora::sourcemap {

namespace {

/// Replaces the original location of `entry` by what `previous` maps it to.
Status remap_entry(Mapping& entry, SourceMap& previous, const IndexTranslation& sources,
                   const IndexTranslation& names) {
  const Mapping* found =
      find_closest_mapping(previous, entry.original_line(), entry.original_column());
  if (found == nullptr || !found->has_original()) {
    entry.clear_original();
    return {};
  }
  if (!sources.covers(found->source())) {
    return SourceMapError{SourceMapErrorKind::SourceIndexOutOfRange, {}};
  }
  if (found->has_name() && !names.covers(found->name())) {
    return SourceMapError{SourceMapErrorKind::NameIndexOutOfRange, {}};
  }
  OriginalLocation original{found->original_line(), found->original_column(),
                            sources(found->source()), std::nullopt};
  if (found->has_name()) original.name = names(found->name());
  entry.set_original(original);
  return {};
}

}  // namespace

Status extends(SourceMap& map, SourceMap& previous) {
  ZV_ASSIGN_OR_RETURN(
      const ImportedTables tables,
      import_tables(map, previous.sources, previous.sources_content, previous.names));
  return remap_mappings(map, previous, IndexTranslation::through(tables.sources),
                        IndexTranslation::through(tables.names));
}

Status compose_chain(std::span<SourceMap* const> chain,
                     const std::function<void(std::size_t)>& done_with) {
  if (chain.size() < 2) return {};
  const ChainTranslation translation = join_chain_tables(chain);
  // Past the first link, every index in the composed map already names an entry of the joined
  // tables, so it stays as it is.
  const auto kept_sources = IndexTranslation::unchanged(chain[0]->sources.size());
  const auto kept_names = IndexTranslation::unchanged(chain[0]->names.size());
  for (std::size_t index = chain.size() - 1; index-- > 0;) {
    const bool first_link = index + 2 == chain.size();
    Status status =
        remap_mappings(*chain[index], *chain[index + 1],
                       first_link ? IndexTranslation::through(translation.sources) : kept_sources,
                       first_link ? IndexTranslation::through(translation.names) : kept_names);
    if (!status.ok()) return status;
    done_with(index + 1);
  }
  return {};
}

Status remap_mappings(SourceMap& map, SourceMap& previous, const IndexTranslation& sources,
                      const IndexTranslation& names) {
  for (MappingLine& line : map.mapping_lines) {
    for (Mapping& entry : line.entries) {
      if (!entry.has_original()) continue;
      Status status = remap_entry(entry, previous, sources, names);
      if (!status.ok()) return status;
    }
  }
  return {};
}

}  // namespace zenvora::sourcemap
