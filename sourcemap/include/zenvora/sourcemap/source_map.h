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

  // Always empty in this module (mergeMaps builds every map with an empty root); kept because
  // the path rules take a root, and an empty one is what makes "/a.js" read as "a.js".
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

  /// add_name for each of `added` in order, each index appended to `indices`. For lists of
  /// std::string and of std::string_view.
  template <class Names>
  void add_names(const Names& added, std::vector<uint32_t>& indices) {
    name_index_.find_or_append_each(names, added, indices);
  }

  /// Makes room for `sources` more sources and `names` more names, so that adding them does not
  /// grow the lists or their indexes step by step.
  void reserve_tables(std::size_t sources, std::size_t names);

  /// Sets the content of source `source_index`, padding `sources_content` with empty texts up to
  /// it. Fails with SourceIndexOutOfRange, changing nothing, when no such source is stored.
  Status set_source_content(uint32_t source_index, std::string_view content);

  /// As set_source_content, but moves `content` into the table instead of copying it.
  Status take_source_content(uint32_t source_index, std::string content);

 private:
  StringTableIndex source_index_;
  StringTableIndex name_index_;
};

}  // namespace zenvora::sourcemap
