#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zenvora/sourcemap/error.h"
#include "zenvora/sourcemap/mapping.h"
#include "zenvora/sourcemap/mapping_lines.h"
#include "zenvora/sourcemap/string_table.h"

namespace zenvora::sourcemap {

/// A source map: tables of sources, source contents and names, and the mappings of every generated
/// line. The tables only grow and entries never move, so an index once returned stays valid.
/// A map owns copies of all its texts and is used by one thread at a time.
class SourceMap {
 public:
  /// A map whose absolute source paths are made relative to `project_root`; all lists empty.
  explicit SourceMap(std::string project_root = {});

  std::string project_root;
  std::vector<std::string> sources;
  std::vector<std::string> sources_content;
  std::vector<std::string> names;
  MappingLines mapping_lines;

  /// Stores `source` after the path rules (see path_rules.h) unless an identical path is already
  /// stored; returns its source index. Cannot fail.
  uint32_t add_source(std::string_view source);

  /// Stores `name` unless an identical name is already stored; returns its name index.
  uint32_t add_name(std::string_view name);

  /// Sets the content of source `source_index`, padding `sources_content` with empty texts up to
  /// it. Fails with SourceIndexOutOfRange, changing nothing, when no such source is stored.
  Status set_source_content(uint32_t source_index, std::string_view content);

 private:
  StringTableIndex source_index_;
  StringTableIndex name_index_;
};

/// The entry of generated line `line` chosen for `column`, or nullptr when the line does not
/// exist or has no entries. Sorts the line first if needed, hence the mutable map.
///
/// Choice: an entry at exactly `column` (by the binary search's probe order when several share
/// it); between two entries the earlier one; before the first entry the first; after the last
/// entry the last.
const Mapping* find_closest_mapping(SourceMap& map, uint32_t line, uint32_t column);

}  // namespace zenvora::sourcemap
