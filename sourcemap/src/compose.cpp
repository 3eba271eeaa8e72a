#include "zenvora/sourcemap/compose.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "remap_pieces.h"
#include "table_import.h"
#include "zenvora/sourcemap/chain_tables.h"
#include "zenvora/sourcemap/closest_entry.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::sourcemap {

namespace {

/// Replaces the original location of `entry` by what `found`, the entry of the previous map
/// chosen for it (or nullptr), maps to.
Status remap_entry(Mapping& entry, const Mapping* found, const IndexTranslation& sources,
                   const IndexTranslation& names) {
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

/// Finds the entries of `previous` for a run of lookups that are mostly in order: each starts
/// from where the one before ended when it stays on the same line, and chooses exactly what
/// find_closest_mapping chooses.
class NearbyLookup {
 public:
  /// The entry chosen for (`line`, `column`) in a line of `previous` that is sorted already.
  const Mapping* find_in_sorted(const SourceMap& previous, uint32_t line, uint32_t column) {
    if (line >= previous.mapping_lines.size()) return nullptr;
    const std::span<const Mapping> entries = previous.mapping_lines.entries(line);
    if (entries.empty()) return nullptr;
    if (line != line_) {
      line_ = line;
      position_ = 0;
    }
    position_ = closest::by_galloping(entries, column, position_);
    return &entries[position_];
  }

 private:
  uint32_t line_ = std::numeric_limits<uint32_t>::max();
  std::size_t position_ = 0;
};

/// Whether every index that a lookup in `previous` can find is covered, so that no remapping
/// through it can fail.
bool covers_every_index(const SourceMap& previous, const IndexTranslation& sources,
                        const IndexTranslation& names) {
  for (const Mapping& entry : previous.mapping_lines.all_entries()) {
    if (!entry.has_original()) continue;
    if (!sources.covers(entry.source())) return false;
    if (entry.has_name() && !names.covers(entry.name())) return false;
  }
  return true;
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
  return compose_chain(chain, done_with, remap_mappings);
}

Status compose_chain(std::span<SourceMap* const> chain,
                     const std::function<void(std::size_t)>& done_with, const RemapLink& remap) {
  if (chain.size() < 2) return {};
  const ChainTranslation translation = join_chain_tables(chain);
  // Past the first link, every index in the composed map already names an entry of the joined
  // tables, so it stays as it is.
  const auto kept_sources = IndexTranslation::unchanged(chain[0]->sources.size());
  const auto kept_names = IndexTranslation::unchanged(chain[0]->names.size());
  for (std::size_t index = chain.size() - 1; index-- > 0;) {
    const bool first_link = index + 2 == chain.size();
    ZV_TRY(remap(*chain[index], *chain[index + 1],
                 first_link ? IndexTranslation::through(translation.sources) : kept_sources,
                 first_link ? IndexTranslation::through(translation.names) : kept_names));
    done_with(index + 1);
  }
  return {};
}

Status remap_mappings(SourceMap& map, SourceMap& previous, const IndexTranslation& sources,
                      const IndexTranslation& names) {
  NearbyLookup lookup;
  for (Mapping& entry : map.mapping_lines.all_entries()) {
    if (!entry.has_original()) continue;
    const uint32_t line = entry.original_line();
    // Each looked-up line is sorted before its first lookup, as find_closest_mapping does.
    if (line < previous.mapping_lines.size()) previous.mapping_lines.ensure_sorted(line);
    const Mapping* found = lookup.find_in_sorted(previous, line, entry.original_column());
    ZV_TRY(remap_entry(entry, found, sources, names));
  }
  return {};
}

bool prepare_remap_in_pieces(const SourceMap& map, SourceMap& previous,
                             const IndexTranslation& sources, const IndexTranslation& names) {
  if (!covers_every_index(previous, sources, names)) return false;
  sort_looked_up_lines(map, previous);
  return true;
}

void sort_looked_up_lines(const SourceMap& map, SourceMap& previous) {
  MappingLines& lines = previous.mapping_lines;
  bool any_unsorted = false;
  for (std::size_t line = 0; line < lines.size() && !any_unsorted; ++line) {
    any_unsorted = !lines.is_sorted(line);
  }
  if (!any_unsorted) return;
  std::vector<uint8_t> looked_up(lines.size(), 0);
  for (const Mapping& entry : map.mapping_lines.all_entries()) {
    if (entry.has_original() && entry.original_line() < lines.size()) {
      looked_up[entry.original_line()] = 1;
    }
  }
  for (std::size_t line = 0; line < lines.size(); ++line) {
    if (looked_up[line] != 0 && !lines.entries(line).empty()) lines.ensure_sorted(line);
  }
}

void remap_piece(SourceMap& map, const SourceMap& previous, const IndexTranslation& sources,
                 const IndexTranslation& names, std::size_t begin, std::size_t end) {
  NearbyLookup lookup;
  const std::span<Mapping> entries = map.mapping_lines.all_entries().subspan(begin, end - begin);
  for (Mapping& entry : entries) {
    if (!entry.has_original()) continue;
    const Mapping* found =
        lookup.find_in_sorted(previous, entry.original_line(), entry.original_column());
    // Cannot fail: every index found in previous is covered (see sort_looked_up_lines).
    static_cast<void>(remap_entry(entry, found, sources, names));
  }
}

}  // namespace zenvora::sourcemap
