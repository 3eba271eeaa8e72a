#pragma once

// The composed map's tables and segments, built from traces as they come in order.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "traced.h"
#include "zenvora/sourcemap/string_table.h"
#include "zenvora/tree/trace_tree.h"

namespace zenvora::tree {

/// Builds the composed map segment by segment, skipping what adds nothing, as a generator
/// that receives segments in order does.
class OutputBuilder {
 public:
  using Mapping = sourcemap::Mapping;
  using OriginalLocation = sourcemap::OriginalLocation;
  using SourceMap = sourcemap::SourceMap;

  OutputBuilder(TraceResult& result, std::vector<ResolvedLeaf>& leaves)
      : result_(result), leaves_(leaves), name_cache_(result.decoded.size()) {
    for (std::size_t i = 0; i < result.decoded.size(); ++i) {
      name_cache_[i].assign(result.decoded[i].segments.names.size(), kUnknown);
    }
  }

  /// Makes room for the root's segments and lines, the most that the output can hold, so that
  /// each array is sized once.
  void reserve(const SourceMap& root) {
    result_.lines.mapping_lines.reserve_entries(root.mapping_lines.entry_count());
    result_.lines.mapping_lines.reserve_lines(root.mapping_lines.size());
  }

  /// Adds what `traced`, the trace of the root segment at `line` and `column`, gives: called
  /// for every trace that is not dropped, in the root's order.
  void add(uint32_t line, uint32_t column, const Traced& traced) {
    if (traced.outcome == Traced::Outcome::Original) {
      // Each use sets the leaf's content again: of two leaves of one source, the one used last
      // gives it.
      number_leaf(traced.leaf);
      if (!leaves_[traced.leaf].source.empty()) number_name(traced.name_map, traced.name);
    }
    const Mapping segment = segment_of(column, traced);
    if (adds_to(last_on_line(line), segment))
      result_.lines.mapping_lines.add_mapping(line, segment);
  }

  /// What the first segment to use leaf `index` does to the tables: its source is numbered (an
  /// empty source only when ignored, for the ignore list), its content set and its ignore
  /// noted. Returns false when its content replaced that of another leaf of the same source,
  /// whose last segment may yet come later.
  bool number_leaf(uint32_t index) {
    ResolvedLeaf& leaf = leaves_[index];
    if (leaf.source.empty()) {
      if (leaf.ignore) mark_ignored(source_of(leaf));
      return true;
    }
    const uint32_t source = source_of(leaf);
    bool alone = true;
    if (leaf.content) {
      if (source >= content_leaf_.size()) content_leaf_.resize(source + 1, kNoLeaf);
      alone = content_leaf_[source] == kNoLeaf || content_leaf_[source] == index;
      content_leaf_[source] = index;
      result_.contents[source] = leaf.content;
    }
    if (leaf.ignore) mark_ignored(source);
    return alone;
  }

  /// Numbers name `name` of map `map` (none: kNoName) in the output's names, unless an empty text.
  void number_name(uint32_t map, int64_t name) { static_cast<void>(output_name(map, name)); }

  /// The content of every source as the last segment of a leaf with content sets it: what
  /// number_leaf left, unless two leaves of one source both have content.
  void set_contents_in_order(const Traced& traced) {
    if (traced.outcome != Traced::Outcome::Original) return;
    const ResolvedLeaf& leaf = leaves_[traced.leaf];
    if (!leaf.source.empty() && leaf.content) {
      result_.contents[static_cast<std::size_t>(leaf.output_source)] = leaf.content;
    }
  }

  /// The segment that `traced` adds at `column`, its leaf and name numbered already: only the
  /// column when it leads to no source or to an empty one.
  Mapping segment_of(uint32_t column, const Traced& traced) const {
    if (traced.outcome != Traced::Outcome::Original) return Mapping::generated_only(column);
    const ResolvedLeaf& leaf = leaves_[traced.leaf];
    if (leaf.source.empty()) return Mapping::generated_only(column);
    const int64_t name = traced.name < 0
                             ? kNoName
                             : name_cache_[traced.name_map][static_cast<std::size_t>(traced.name)];
    return Mapping::with_original(
        column,
        OriginalLocation{
            traced.line, traced.column, static_cast<uint32_t>(leaf.output_source),
            name < 0 ? std::nullopt : std::optional<uint32_t>(static_cast<uint32_t>(name))});
  }

  /// Whether `segment` says something new after `previous`, the segment before it on its line
  /// (nullptr: none): a line starts without a source, so a generated-only segment is new only
  /// after one with a source, and one with a source only when its position or name differ.
  /// Judged against the segment traced before it, kept or not, this gives what a judgement
  /// against the last one kept gives: a segment is skipped only when it says what that one does.
  static bool adds_to(const Mapping* previous, const Mapping& segment) {
    const bool after_original = previous != nullptr && previous->has_original();
    if (!segment.has_original()) return after_original;
    return !after_original || previous->source() != segment.source() ||
           previous->original_line() != segment.original_line() ||
           previous->original_column() != segment.original_column() ||
           previous->has_name() != segment.has_name() ||
           (segment.has_name() && previous->name() != segment.name());
  }

 private:
  static constexpr uint32_t kNoLeaf = UINT32_MAX;

  const Mapping* last_on_line(uint32_t line) const {
    if (line >= result_.lines.mapping_lines.size()) return nullptr;
    const std::span<const Mapping> entries = result_.lines.mapping_lines.entries(line);
    return entries.empty() ? nullptr : &entries.back();
  }

  uint32_t source_of(ResolvedLeaf& leaf) {
    if (leaf.output_source == kUnknown) {
      leaf.output_source = source_index_.find_or_append(result_.sources, leaf.source);
      result_.contents.resize(result_.sources.size());
    }
    return static_cast<uint32_t>(leaf.output_source);
  }

  int64_t output_name(uint32_t map, int64_t name) {
    if (name < 0) return kNoName;
    int64_t& cached = name_cache_[map][static_cast<std::size_t>(name)];
    if (cached == kUnknown) {
      const std::string& text = result_.decoded[map].segments.names[static_cast<std::size_t>(name)];
      if (text.empty()) {
        cached = kNoName;
      } else {
        cached = name_index_.find_or_append(result_.names, text);
      }
    }
    return cached;
  }

  void mark_ignored(uint32_t source) {
    if (source >= ignored_.size()) ignored_.resize(source + 1);
    if (ignored_[source]) return;
    ignored_[source] = true;
    result_.ignore_list.push_back(source);
  }

  TraceResult& result_;
  std::vector<ResolvedLeaf>& leaves_;
  std::vector<std::vector<int64_t>> name_cache_;
  // The engine's index: sources and names come from the input, which must not be able to pick
  // texts that all share one slot.
  sourcemap::StringTableIndex source_index_;
  sourcemap::StringTableIndex name_index_;
  std::vector<bool> ignored_;
  // The leaf that set each source's content last in number_leaf.
  std::vector<uint32_t> content_leaf_;
};

}  // namespace zenvora::tree
