#include "zenvora/sourcemap/compose.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "table_import.h"
#include "zenvora/sourcemap/find_closest_mapping.h"

namespace zenvora::sourcemap {

namespace {

/// Replaces the original location of `entry` by what `previous` maps it to.
Status remap_entry(Mapping& entry, SourceMap& previous, const std::vector<uint32_t>& source_table,
                   const std::vector<uint32_t>& name_table) {
  const Mapping* found =
      find_closest_mapping(previous, entry.original_line(), entry.original_column());
  if (found == nullptr || !found->has_original()) {
    entry.clear_original();
    return {};
  }
  if (found->source() >= source_table.size()) {
    return SourceMapError{SourceMapErrorKind::SourceIndexOutOfRange, {}};
  }
  if (found->has_name() && found->name() >= name_table.size()) {
    return SourceMapError{SourceMapErrorKind::NameIndexOutOfRange, {}};
  }
  OriginalLocation original{found->original_line(), found->original_column(),
                            source_table[found->source()], std::nullopt};
  if (found->has_name()) original.name = name_table[found->name()];
  entry.set_original(original);
  return {};
}

}  // namespace

Status extends(SourceMap& map, SourceMap& previous) {
  ZV_ASSIGN_OR_RETURN(
      const ImportedTables tables,
      import_tables(map, previous.sources, previous.sources_content, previous.names));
  const std::vector<uint32_t>& source_table = tables.sources;
  const std::vector<uint32_t>& name_table = tables.names;

  for (MappingLine& line : map.mapping_lines) {
    for (Mapping& entry : line.entries) {
      if (!entry.has_original()) continue;
      Status status = remap_entry(entry, previous, source_table, name_table);
      if (!status.ok()) return status;
    }
  }
  return {};
}

}  // namespace zenvora::sourcemap
