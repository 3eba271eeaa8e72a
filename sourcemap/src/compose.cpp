#include "zenvora/sourcemap/compose.h"

#include "zenvora/sourcemap/chain_tables.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zenvora::sourcemap {

namespace {

/// For each source of `previous`, its index in `map` after adding it there.
std::vector<uint32_t> add_sources_of(SourceMap& map, const SourceMap& previous) {
  map.sources.reserve(map.sources.size() + previous.sources.size());
  std::vector<uint32_t> table(previous.sources.size());
  for (std::size_t i = 0; i < previous.sources.size(); ++i) {
    table[i] = map.add_source(previous.sources[i]);
  }
  return table;
}

/// For each name of `previous`, its index in `map` after adding it there.
std::vector<uint32_t> add_names_of(SourceMap& map, const SourceMap& previous) {
  map.names.reserve(map.names.size() + previous.names.size());
  std::vector<uint32_t> table(previous.names.size());
  for (std::size_t i = 0; i < previous.names.size(); ++i) {
    table[i] = map.add_name(previous.names[i]);
  }
  return table;
}

/// Copies the contents of `previous` onto the sources they were translated to; contents past
/// the end of `previous`'s sources have no source to belong to and are skipped.
Status add_contents_of(SourceMap& map, const SourceMap& previous,
                       const std::vector<uint32_t>& source_table) {
  const std::size_t count = std::min(previous.sources_content.size(), source_table.size());
  // sources_content can never grow past sources.
  map.sources_content.reserve(
      std::min(map.sources.size(), map.sources_content.size() + previous.sources_content.size()));
  for (std::size_t j = 0; j < count; ++j) {
    Status status = map.set_source_content(source_table[j], previous.sources_content[j]);
    if (!status.ok()) return status;
  }
  return {};
}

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
  const std::vector<uint32_t> source_table = add_sources_of(map, previous);
  const std::vector<uint32_t> name_table = add_names_of(map, previous);
  if (Status status = add_contents_of(map, previous, source_table); !status.ok()) return status;
  return remap_mappings(map, previous, IndexTranslation::through(source_table),
                        IndexTranslation::through(name_table));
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
