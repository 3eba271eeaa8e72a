#include "zenvora/tree/trace_tree.h"

#include <algorithm>
#include <span>
#include <utility>

#include "zenvora/parallel/out_of_memory.h"
#include "zenvora/parallel/thread_pool.h"
#include "zenvora/sourcemap/closest_entry.h"
#include "zenvora/sourcemap/result.h"
#include "zenvora/sourcemap/string_table.h"

namespace zenvora::tree {
namespace {

using parallel::BindingError;
using sourcemap::Mapping;
using sourcemap::OriginalLocation;
using sourcemap::SourceMap;

constexpr int64_t kUnknown = -1;
constexpr int64_t kNoName = -2;

/// Sorts every line of `map` into column order, so that lookups only read it.
void sort_lines(SourceMap& map) {
  for (std::size_t line = 0; line < map.mapping_lines.size(); ++line) {
    map.mapping_lines.ensure_sorted(line);
  }
}

/// The entries of generated line `line` of a map whose lines are sorted (empty past the last).
std::span<const Mapping> sorted_line(const SourceMap& map, uint32_t line) {
  if (line >= map.mapping_lines.size()) return {};
  return map.mapping_lines.entries(line);
}

/// The entries of generated line `line` of a decoded map whose lines are sorted.
std::span<const Mapping> line_at(const DecodedMap& map, uint32_t line) {
  const auto stored = map.lines.stored_line(line, map.segments.mapping_lines.size());
  if (!stored) return {};
  return map.segments.mapping_lines.entries(*stored);
}

// The root's segments are traced in pieces of this many, in runs of pieces on the pool; each run
// keeps its own lookup positions, and the output is then built from the pieces in order.
constexpr std::size_t kPieceSegments = 8192;

// Tracing one root segment through a child costs about what decoding this many bytes of mappings
// text does (measured on one thread: 128k segments over one child). The trace's work is weighed
// in those bytes, so that it takes the pool's threads by the same threshold and arena sizes as
// the decoding: a root of tens of thousands of segments is traced on the calling thread or two,
// not on every thread of the pool.
constexpr std::size_t kTraceBytesPerSegment = 8;

/// A run of segments of one root line.
struct Piece {
  uint32_t line;
  std::size_t begin;
  std::size_t end;
};

/// Where the last lookup in one map ended, so that the next one on the same line, usually a
/// little further right, starts from there.
struct LookupMemo {
  uint32_t line = UINT32_MAX;
  std::size_t position = 0;
};

/// The segment a lookup of `column` finds on a sorted line: the first one at the column, else
/// the last one before it; nullptr when every segment lies after it. A lookup on the memo's line
/// gallops from its position, any other bisects the line.
const Mapping* find_segment(std::span<const Mapping> line, uint32_t line_number, uint32_t column,
                            LookupMemo& memo) {
  if (line.empty()) return nullptr;
  const std::size_t after = memo.line == line_number
                                ? sourcemap::closest::first_not_below(
                                      line, column, std::min(memo.position, line.size() - 1))
                                : sourcemap::closest::first_not_below(line, column);
  memo = {line_number, after};
  if (after < line.size() && line[after].generated_column == column) return &line[after];
  if (after == 0) return nullptr;
  return &line[after - 1];
}

/// A leaf with the importing map's defaults filled in.
struct ResolvedLeaf {
  std::string_view source;
  std::optional<std::string_view> content;
  bool ignore = false;
  int64_t output_source = kUnknown;
};

/// Where a trace ends: a leaf and a position in it, with the name picked on the way (an index
/// into a map's names, or none), or only a generated column.
struct Traced {
  enum class Outcome : uint8_t { Dropped, Sourceless, Original } outcome;
  uint32_t leaf = 0;
  uint32_t line = 0;
  uint32_t column = 0;
  uint32_t name_map = 0;
  int64_t name = kNoName;
};

/// Builds the composed map segment by segment, skipping what adds nothing, as a generator
/// that receives segments in order does.
class OutputBuilder {
 public:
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

  void add(uint32_t line, uint32_t column, const Traced& traced) {
    if (traced.outcome == Traced::Outcome::Sourceless) {
      add_sourceless(line, column);
      return;
    }
    ResolvedLeaf& leaf = leaves_[traced.leaf];
    if (leaf.source.empty()) {
      // An empty source traces as no source; an ignored one still enters the source list.
      add_sourceless(line, column);
      if (leaf.ignore) mark_ignored(source_of(leaf));
      return;
    }
    const uint32_t source = source_of(leaf);
    const int64_t name = output_name(traced.name_map, traced.name);
    add_original(line, Mapping::with_original(
                           column, OriginalLocation{traced.line, traced.column, source,
                                                    name < 0 ? std::nullopt
                                                             : std::optional<uint32_t>(
                                                                   static_cast<uint32_t>(name))}));
    if (leaf.content) result_.contents[source] = leaf.content;
    if (leaf.ignore) mark_ignored(source);
  }

 private:
  const Mapping* last_on_line(uint32_t line) const {
    if (line >= result_.lines.mapping_lines.size()) return nullptr;
    const std::span<const Mapping> entries = result_.lines.mapping_lines.entries(line);
    return entries.empty() ? nullptr : &entries.back();
  }

  void add_sourceless(uint32_t line, uint32_t column) {
    const Mapping* last = last_on_line(line);
    // A line starts without a source, and a run of such segments says nothing new.
    if (last == nullptr || !last->has_original()) return;
    append(line, Mapping::generated_only(column));
  }

  void add_original(uint32_t line, const Mapping& mapping) {
    const Mapping* last = last_on_line(line);
    if (last != nullptr && last->has_original() && last->source() == mapping.source() &&
        last->original_line() == mapping.original_line() &&
        last->original_column() == mapping.original_column() &&
        last->has_name() == mapping.has_name() &&
        (!mapping.has_name() || last->name() == mapping.name())) {
      return;
    }
    append(line, mapping);
  }

  void append(uint32_t line, const Mapping& mapping) {
    result_.lines.mapping_lines.add_mapping(line, mapping);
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
};

class Tracer {
 public:
  Tracer(const Tree& tree, TraceResult& result) : tree_(tree), result_(result) {}

  Result<void, BindingError> run() {
    ZV_TRY(resolve_leaves());
    const SourceMap& root = result_.decoded[0].segments;
    const std::size_t work_bytes = root.mapping_lines.entry_count() * kTraceBytesPerSegment;
    if (work_bytes < parallel::kPoolMinimumBytes) {
      return parallel::catch_out_of_memory([&] { return trace_in_order(root); });
    }
    const std::vector<Piece> pieces = cut_pieces(root);
    // Lookups only read the maps, so the pieces are traced at once; the first failure in the
    // root's order is the one reported, as a trace in order would meet it.
    std::vector<std::vector<Traced>> traced(pieces.size());
    std::vector<std::optional<BindingError>> failures(pieces.size());
    const std::vector<std::size_t> groups = group_pieces(pieces);
    parallel::parallel_for_index(groups.size() - 1, work_bytes, [&](std::size_t g) {
      parallel::on_out_of_memory(
          [&] {
            // One set of lookup positions per group, for every map, reused from piece to piece:
            // a position found on another line or further right only starts a new search.
            std::vector<LookupMemo> memos(tree_.maps.size());
            for (std::size_t i = groups[g]; i < groups[g + 1] && !failures[i]; ++i) {
              trace_piece(root, pieces[i], memos, traced[i], failures[i]);
              if (failures[i]) break;
            }
          },
          [&] { failures[groups[g]] = BindingError::out_of_memory(); });
    });
    for (auto& failure : failures) {
      if (failure) return std::move(*failure);
    }
    OutputBuilder output(result_, leaves_);
    output.reserve(root);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Piece& piece = pieces[i];
      const std::span<const Mapping> entries = sorted_line(root, piece.line);
      for (std::size_t j = piece.begin; j < piece.end; ++j) {
        const Traced& one = traced[i][j - piece.begin];
        if (one.outcome != Traced::Outcome::Dropped) {
          output.add(piece.line, entries[j].generated_column, one);
        }
      }
    }
    return {};
  }

 private:
  /// Traces a small root segment by segment straight into the output, on the calling thread:
  /// the lists of pieces and of their traces that the pool needs cost such a call more than its
  /// tracing. The output and the first failure are those of the trace in pieces.
  Result<void, BindingError> trace_in_order(const SourceMap& root) {
    std::vector<LookupMemo> memos(tree_.maps.size());
    OutputBuilder output(result_, leaves_);
    output.reserve(root);
    const auto lines = static_cast<uint32_t>(root.mapping_lines.size());
    for (uint32_t line = 0; line < lines; ++line) {
      for (const Mapping& entry : sorted_line(root, line)) {
        ZV_ASSIGN_OR_RETURN(const Traced traced, trace(entry, memos));
        if (traced.outcome != Traced::Outcome::Dropped) {
          output.add(line, entry.generated_column, traced);
        }
      }
    }
    return {};
  }

  static std::vector<Piece> cut_pieces(const SourceMap& root) {
    std::vector<Piece> pieces;
    for (std::size_t line = 0; line < root.mapping_lines.size(); ++line) {
      const std::size_t count = root.mapping_lines.entries(line).size();
      for (std::size_t begin = 0; begin < count; begin += kPieceSegments) {
        pieces.push_back(
            {static_cast<uint32_t>(line), begin, std::min(count, begin + kPieceSegments)});
      }
    }
    return pieces;
  }

  /// Bounds of runs of pieces with about the same number of segments, as many as the pool has
  /// threads times a few (so that idle threads find work): run g is pieces [b[g], b[g + 1]).
  static std::vector<std::size_t> group_pieces(const std::vector<Piece>& pieces) {
    std::size_t total = 0;
    for (const Piece& piece : pieces) total += piece.end - piece.begin;
    const std::size_t wanted = std::max<std::size_t>(1, 4 * parallel::pool_threads());
    const std::size_t per_group = std::max<std::size_t>(kPieceSegments, total / wanted + 1);
    std::vector<std::size_t> bounds{0};
    std::size_t in_group = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      in_group += pieces[i].end - pieces[i].begin;
      if (in_group >= per_group && i + 1 < pieces.size()) {
        bounds.push_back(i + 1);
        in_group = 0;
      }
    }
    bounds.push_back(pieces.size());
    return bounds;
  }

  void trace_piece(const SourceMap& root, const Piece& piece, std::vector<LookupMemo>& memos,
                   std::vector<Traced>& out, std::optional<BindingError>& failure) const {
    const std::span<const Mapping> entries = sorted_line(root, piece.line);
    out.reserve(piece.end - piece.begin);
    for (std::size_t j = piece.begin; j < piece.end; ++j) {
      auto traced = trace(entries[j], memos);
      if (!traced) {
        failure = std::move(traced).error();
        return;
      }
      out.push_back(traced.value());
    }
  }

  Result<void, BindingError> resolve_leaves() {
    leaves_.resize(tree_.leaves.size());
    for (std::size_t m = 0; m < tree_.maps.size(); ++m) {
      const std::vector<Child>& children = tree_.maps[m].children;
      const DecodedMap& decoded = result_.decoded[m];
      for (std::size_t slot = 0; slot < children.size(); ++slot) {
        const Child child = children[slot];
        if (child.kind == Child::Kind::Map) {
          if (child.index >= tree_.maps.size() || child.index <= m) {
            return BindingError::invalid_input("a child map that is not below it in the tree")
                .with_map_index(m);
          }
          continue;
        }
        if (child.index >= tree_.leaves.size())
          return BindingError::invalid_input("a child leaf that does not exist").with_map_index(m);
        const Leaf& leaf = tree_.leaves[child.index];
        ResolvedLeaf& resolved = leaves_[child.index];
        resolved.source = leaf.source;
        if (leaf.content) {
          resolved.content =
              *leaf.content ? std::optional<std::string_view>(**leaf.content) : std::nullopt;
        } else if (slot < decoded.contents.size()) {
          resolved.content = decoded.contents[slot];
        }
        resolved.ignore =
            leaf.ignore ? *leaf.ignore : slot < decoded.ignored.size() && decoded.ignored[slot];
      }
    }
    return {};
  }

  Result<Traced, BindingError> trace(const Mapping& entry, std::vector<LookupMemo>& memos) const {
    if (!entry.has_original()) return Traced{Traced::Outcome::Sourceless};
    Traced traced{Traced::Outcome::Original};
    std::size_t map = 0;
    uint32_t slot = entry.source();
    traced.line = entry.original_line();
    traced.column = entry.original_column();
    if (entry.has_name()) traced.name = entry.name();
    for (;;) {
      const std::vector<Child>& children = tree_.maps[map].children;
      if (slot >= children.size()) {
        return BindingError::invalid_input("mappings: a segment names source " +
                                           std::to_string(slot) + ", past the end of sources")
            .with_map_index(map);
      }
      const Child child = children[slot];
      if (child.kind == Child::Kind::Leaf) {
        traced.leaf = child.index;
        return traced;
      }
      map = child.index;
      const Mapping* found = find_segment(line_at(result_.decoded[map], traced.line), traced.line,
                                          traced.column, memos[map]);
      if (found == nullptr) return Traced{Traced::Outcome::Dropped};
      if (!found->has_original()) return Traced{Traced::Outcome::Sourceless};
      if (found->has_name()) {
        traced.name_map = static_cast<uint32_t>(map);
        traced.name = found->name();
      }
      slot = found->source();
      traced.line = found->original_line();
      traced.column = found->original_column();
    }
  }

  const Tree& tree_;
  TraceResult& result_;
  std::vector<ResolvedLeaf> leaves_;
};

/// Hands the decoded maps' segments, no longer needed once traced, to the pool to free while the
/// result's values are made; a small tree's are freed here, where waking a worker would cost
/// more than the freeing.
void release_segments(TraceResult& result, std::size_t tree_bytes) {
  if (tree_bytes < parallel::kPoolMinimumBytes) {
    for (DecodedMap& map : result.decoded) map.segments.mapping_lines = {};
    return;
  }
  result.releases = std::make_unique<parallel::TaskGroup>();
  for (DecodedMap& map : result.decoded) {
    result.releases->run([lines = std::move(map.segments.mapping_lines)] {});
  }
}

}  // namespace

Result<TraceResult, BindingError> trace_tree(const Tree& tree) {
  if (tree.maps.empty())
    return BindingError::invalid_input("the tree holds no map").with_map_index(0);
  // The documents' size stands for the work: below the pool's threshold the maps are decoded,
  // and their segments freed, on the calling thread. The trace itself goes to the pool by the
  // root's segment count alone (kTraceBytesPerSegment), whatever the documents' size.
  std::size_t tree_bytes = 0;
  for (const TreeMap& map : tree.maps) tree_bytes += map.document->memory_size();
  std::vector<std::optional<Result<DecodedMap, BindingError>>> decoded(tree.maps.size());
  parallel::parallel_for_index(tree.maps.size(), tree_bytes, [&](std::size_t i) {
    const TreeMap& map = tree.maps[i];
    // A pool task must not throw: running out of memory becomes this map's failure.
    decoded[i].emplace(parallel::on_out_of_memory(
        [&]() -> Result<DecodedMap, BindingError> {
          ZV_ASSIGN_OR_RETURN_WITH(auto decoded_map,
                                   decode_document(*map.document, map.children.size()),
                                   parallel::at_map(i));
          sort_lines(decoded_map.segments);
          return decoded_map;
        },
        []() -> Result<DecodedMap, BindingError> { return BindingError::out_of_memory(); }));
  });
  TraceResult result;
  result.decoded.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    if (!decoded[i]->ok()) return std::move(*decoded[i]).error();
    result.decoded.push_back(std::move(*decoded[i]).value());
  }
  decoded.clear();
  result.file = tree.maps[0].document->file();
  // The output's lines are the root's, stored as the root's are.
  result.line_runs = result.decoded[0].lines;
  ZV_TRY(Tracer(tree, result).run());
  release_segments(result, tree_bytes);
  return result;
}

}  // namespace zenvora::tree
