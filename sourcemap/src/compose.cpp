#include "zenvora/sourcemap/compose.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "closest_entry.h"
#include "table_import.h"
#include "zenvora/sourcemap/find_closest_mapping.h"

namespace zenvora::sourcemap {

namespace {

/// Replaces the original location of `entry` by what `found`, the entry of `previous` chosen
/// for it (or nullptr), maps to.
Status remap_entry(Mapping& entry, const Mapping* found, const CompositionTables& tables) {
  if (found == nullptr || !found->has_original()) {
    entry.clear_original();
    return {};
  }
  if (found->source() >= tables.sources.size()) {
    return SourceMapError{SourceMapErrorKind::SourceIndexOutOfRange, {}};
  }
  if (found->has_name() && found->name() >= tables.names.size()) {
    return SourceMapError{SourceMapErrorKind::NameIndexOutOfRange, {}};
  }
  OriginalLocation original{found->original_line(), found->original_column(),
                            tables.sources[found->source()], std::nullopt};
  if (found->has_name()) original.name = tables.names[found->name()];
  entry.set_original(original);
  return {};
}

/// Finds the entries of `previous` for a run of lookups that are mostly in order: each starts
/// from where the one before ended when it stays on the same line.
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

/// Whether every source and name index of `previous` lies inside its own tables, so that no
/// remapping through it can fail.
bool holds_only_valid_indices(const SourceMap& previous) {
  const std::size_t source_count = previous.sources.size();
  const std::size_t name_count = previous.names.size();
  for (const Mapping& entry : previous.mapping_lines.all_entries()) {
    if (!entry.has_original()) continue;
    if (entry.source() >= source_count) return false;
    if (entry.has_name() && entry.name() >= name_count) return false;
  }
  return true;
}

}  // namespace

Result<CompositionTables, SourceMapError> add_tables_of(SourceMap& map, const SourceMap& previous) {
  ZV_ASSIGN_OR_RETURN(
      ImportedTables tables,
      import_tables(map, previous.sources, previous.sources_content, previous.names));
  return CompositionTables{std::move(tables.sources), std::move(tables.names)};
}

Status remap_entries(SourceMap& map, SourceMap& previous, const CompositionTables& tables) {
  NearbyLookup lookup;
  for (Mapping& entry : map.mapping_lines.all_entries()) {
    if (!entry.has_original()) continue;
    const uint32_t line = entry.original_line();
    // Each looked-up line is sorted before its first lookup, as find_closest_mapping does.
    if (line < previous.mapping_lines.size()) previous.mapping_lines.ensure_sorted(line);
    const Mapping* found = lookup.find_in_sorted(previous, line, entry.original_column());
    if (Status status = remap_entry(entry, found, tables); !status.ok()) return status;
  }
  return {};
}

bool prepare_remap_in_ranges(const SourceMap& map, SourceMap& previous) {
  if (!holds_only_valid_indices(previous)) return false;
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
    if (looked_up[line] && !lines.entries(line).empty()) lines.ensure_sorted(line);
  }
}

void remap_range(SourceMap& map, const SourceMap& previous, const CompositionTables& tables,
                 std::size_t begin, std::size_t end) {
  NearbyLookup lookup;
  const std::span<Mapping> entries = map.mapping_lines.all_entries().subspan(begin, end - begin);
  for (Mapping& entry : entries) {
    if (!entry.has_original()) continue;
    const Mapping* found =
        lookup.find_in_sorted(previous, entry.original_line(), entry.original_column());
    // Cannot fail: prepare_remap_in_ranges found every index of previous valid.
    (void)remap_entry(entry, found, tables);
  }
}

Status extends(SourceMap& map, SourceMap& previous) {
  ZV_ASSIGN_OR_RETURN(const CompositionTables tables, add_tables_of(map, previous));
  return remap_entries(map, previous, tables);
}

}  // namespace zenvora::sourcemap
