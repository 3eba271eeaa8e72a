#include "zenvora/tree/trace_tree.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "first_uses.h"
#include "output_builder.h"
#include "traced.h"
#include "zenvora/parallel/out_of_memory.h"
#include "zenvora/parallel/thread_pool.h"
#include "zenvora/sourcemap/closest_entry.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::tree {
namespace {

using parallel::BindingError;
using sourcemap::Mapping;
using sourcemap::OriginalLocation;
using sourcemap::SourceMap;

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

/// A run of segments of one root line: [begin, end) of the line, whose first is segment `at` of
/// all the root's segments.
struct Piece {
  uint32_t line;
  std::size_t begin;
  std::size_t end;
  std::size_t at;
};

/// The traces of every segment of a root, in the order of all its segments: one array for the
/// whole root, where one per piece cost a large root of many short lines an allocation and a
/// release per line. Each trace is written once, so the array is left uninitialised.
using Traces = std::vector<Traced, sourcemap::UninitialisedAllocator<Traced>>;

/// The traces of the segments of `piece`.
std::span<const Traced> traces_of(const Traces& traced, const Piece& piece) {
  return {traced.data() + piece.at, piece.end - piece.begin};
}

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

class Tracer {
 public:
  Tracer(const Tree& tree, TraceResult& result, OutputBuild build)
      : tree_(tree), result_(result), build_(build) {}

  Result<void, BindingError> run() {
    ZV_TRY(resolve_leaves());
    const SourceMap& root = result_.decoded[0].segments;
    const std::size_t segment_bytes = root.mapping_lines.entry_count() * kTraceBytesPerSegment;
    if (segment_bytes < parallel::kPoolMinimumBytes) {
      return parallel::catch_out_of_memory([&] { return trace_in_order(root); });
    }
    // A segment is looked up once in every map on its way down, so a deeper tree takes more
    // threads for the same root: a chain of three maps of 4 MB ran 20 percent faster so.
    const std::size_t work_bytes = segment_bytes * (1 + depth());
    const std::vector<Piece> pieces = cut_pieces(root);
    // Lookups only read the maps, so the pieces are traced at once; the first failure in the
    // root's order is the one reported, as a trace in order would meet it.
    const std::vector<std::size_t> groups = group_pieces(pieces);
    const std::size_t group_count = groups.size() - 1;
    Traces traced(root.mapping_lines.entry_count());
    std::vector<std::optional<BindingError>> failures(group_count);
    // Made only when the output is built on the pool, which needs to know the first uses.
    std::optional<FirstUses> first_uses;
    if (output_on_pool()) {
      first_uses.emplace(leaves_, result_.decoded, group_count);
    }
    parallel::parallel_for_index(group_count, work_bytes, [&](std::size_t g) {
      parallel::on_out_of_memory(
          [&] {
            // One set of lookup positions per group, for every map, reused from piece to piece:
            // a position found on another line or further right only starts a new search.
            std::vector<LookupMemo> memos(tree_.maps.size());
            for (std::size_t i = groups[g]; i < groups[g + 1]; ++i) {
              trace_piece(root, pieces[i], memos, traced.data() + pieces[i].at, failures[g]);
              if (failures[g]) break;
              if (!first_uses) continue;
              for (const Traced& one : traces_of(traced, pieces[i])) {
                first_uses->claim(static_cast<uint32_t>(g), one);
              }
            }
          },
          [&] { failures[g] = BindingError::out_of_memory(); });
    });
    for (auto& failure : failures) {
      if (failure) return std::move(*failure);
    }
    if (!first_uses) {
      return parallel::catch_out_of_memory([&] { return add_in_order(root, pieces, traced); });
    }
    return parallel::catch_out_of_memory([&]() -> Result<void, BindingError> {
      ZV_TRY(list_first_uses(pieces, groups, traced, *first_uses, work_bytes));
      OutputBuilder output(result_, leaves_);
      bool contents_settled = true;
      for (std::size_t g = 0; g < group_count; ++g) {
        const FirstUses::List& list = first_uses->list_of(g);
        for (const uint32_t leaf : list.leaves) contents_settled &= output.number_leaf(leaf);
        for (const FirstUses::Name& name : list.names) output.number_name(name.map, name.name);
      }
      if (!contents_settled) {
        for (const Traced& one : traced) output.set_contents_in_order(one);
      }
      write_segments(root, pieces, groups, traced, output, work_bytes);
      return {};
    });
  }

 private:
  // The output is built on the pool in four passes over the traced segments, and in order in
  // one: with fewer threads than this, the passes cost more than they save.
  static constexpr std::size_t kThreadsForParallelOutput = 4;

  bool output_on_pool() const {
    if (build_ == OutputBuild::kByPoolSize)
      return parallel::pool_threads() >= kThreadsForParallelOutput;
    return build_ == OutputBuild::kOnPool;
  }

  /// Builds the output from the traced pieces in order, on the calling thread.
  Result<void, BindingError> add_in_order(const SourceMap& root, const std::vector<Piece>& pieces,
                                          const Traces& traced) {
    OutputBuilder output(result_, leaves_);
    output.reserve(root);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Piece& piece = pieces[i];
      const std::span<const Mapping> entries = sorted_line(root, piece.line);
      for (std::size_t j = piece.begin; j < piece.end; ++j) {
        const Traced& one = traced[piece.at + (j - piece.begin)];
        if (one.outcome != Traced::Outcome::Dropped) {
          output.add(piece.line, entries[j].generated_column, one);
        }
      }
    }
    return {};
  }

  /// Has every group list the leaves and names it uses first, on the pool.
  static Result<void, BindingError> list_first_uses(const std::vector<Piece>& pieces,
                                                    const std::vector<std::size_t>& groups,
                                                    const Traces& traced, FirstUses& first_uses,
                                                    std::size_t work_bytes) {
    std::vector<uint8_t> out_of_memory(groups.size() - 1, 0);
    parallel::parallel_for_index(groups.size() - 1, work_bytes, [&](std::size_t g) {
      parallel::on_out_of_memory(
          [&] {
            for (std::size_t i = groups[g]; i < groups[g + 1]; ++i) {
              for (const Traced& one : traces_of(traced, pieces[i])) {
                first_uses.list(static_cast<uint32_t>(g), one);
              }
            }
          },
          [&] { out_of_memory[g] = 1; });
    });
    if (std::find(out_of_memory.begin(), out_of_memory.end(), 1) != out_of_memory.end()) {
      return BindingError::out_of_memory();
    }
    return {};
  }

  /// The segment traced last before piece `first` on its line, if any: the one that the
  /// piece's first segment is judged against.
  static std::optional<Mapping> traced_before(const SourceMap& root,
                                              const std::vector<Piece>& pieces,
                                              const Traces& traced, std::size_t first,
                                              const OutputBuilder& output) {
    for (std::size_t i = first; i-- > 0 && pieces[i].line == pieces[first].line;) {
      const std::span<const Mapping> entries = sorted_line(root, pieces[i].line);
      for (std::size_t j = pieces[i].end; j-- > pieces[i].begin;) {
        const Traced& one = traced[pieces[i].at + (j - pieces[i].begin)];
        if (one.outcome != Traced::Outcome::Dropped) {
          return output.segment_of(entries[j].generated_column, one);
        }
      }
    }
    return std::nullopt;
  }

  /// What a piece adds to the output: how many segments, and the column of the last.
  struct PieceOutput {
    std::size_t count = 0;
    uint32_t last_column = 0;
  };

  /// Walks the segments of group `g` that add something, in order: counts them into `kept`,
  /// one count per piece, or writes them from `out` on.
  template <bool kWrite>
  static void walk_group(const SourceMap& root, const std::vector<Piece>& pieces,
                         const std::vector<std::size_t>& groups, const Traces& traced,
                         const OutputBuilder& output, std::size_t g, std::vector<PieceOutput>& kept,
                         Mapping* out) {
    std::optional<Mapping> previous = traced_before(root, pieces, traced, groups[g], output);
    for (std::size_t i = groups[g]; i < groups[g + 1]; ++i) {
      const Piece& piece = pieces[i];
      if (i > groups[g] && piece.line != pieces[i - 1].line) previous.reset();
      const std::span<const Mapping> entries = sorted_line(root, piece.line);
      std::size_t count = 0;
      uint32_t last_column = 0;
      for (std::size_t j = piece.begin; j < piece.end; ++j) {
        const Traced& one = traced[piece.at + (j - piece.begin)];
        if (one.outcome == Traced::Outcome::Dropped) continue;
        const Mapping segment = output.segment_of(entries[j].generated_column, one);
        if (OutputBuilder::adds_to(previous ? &*previous : nullptr, segment)) {
          if constexpr (kWrite) out[count] = segment;
          ++count;
          last_column = segment.generated_column;
        }
        previous = segment;
      }
      if constexpr (kWrite) {
        out += count;
      } else {
        kept[i] = {count, last_column};
      }
    }
  }

  /// Writes the output's segments and lines from the traced pieces, whose leaves and names are
  /// numbered: every group counts what it keeps, then writes it at its place, on the pool.
  void write_segments(const SourceMap& root, const std::vector<Piece>& pieces,
                      const std::vector<std::size_t>& groups, const Traces& traced,
                      const OutputBuilder& output, std::size_t work_bytes) {
    const std::size_t group_count = groups.size() - 1;
    std::vector<PieceOutput> kept(pieces.size());
    parallel::parallel_for_index(group_count, work_bytes, [&](std::size_t g) {
      walk_group<false>(root, pieces, groups, traced, output, g, kept, nullptr);
    });
    std::vector<std::size_t> starts(pieces.size() + 1, 0);
    for (std::size_t i = 0; i < pieces.size(); ++i) starts[i + 1] = starts[i] + kept[i].count;
    sourcemap::MappingLines& lines = result_.lines.mapping_lines;
    lines.add_unwritten_entries(starts.back());
    Mapping* const entries = lines.all_entries().data();
    parallel::parallel_for_index(group_count, work_bytes, [&](std::size_t g) {
      walk_group<true>(root, pieces, groups, traced, output, g, kept, entries + starts[groups[g]]);
    });
    // A line is added once a segment is kept on it, as the builder adds them one by one. The
    // columns come from the counts: reading them from the entries, just written by other
    // threads, would miss the cache once per line.
    std::size_t line_start = 0;
    uint32_t last_column = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0 && pieces[i].line != pieces[i - 1].line) line_start = starts[i];
      if (kept[i].count > 0) last_column = kept[i].last_column;
      const bool last_of_line = i + 1 == pieces.size() || pieces[i + 1].line != pieces[i].line;
      if (last_of_line && starts[i + 1] > line_start) {
        lines.end_line_at(pieces[i].line, starts[i + 1], last_column);
      }
    }
  }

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
      const std::size_t line_at = root.mapping_lines.begin_of(line);
      for (std::size_t begin = 0; begin < count; begin += kPieceSegments) {
        pieces.push_back({static_cast<uint32_t>(line), begin,
                          std::min(count, begin + kPieceSegments), line_at + begin});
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

  /// The most maps below the root on one path of the tree. A child map comes after its parent
  /// (resolve_leaves checks it), so one pass in order finds every map's depth.
  std::size_t depth() const {
    std::vector<std::size_t> depths(tree_.maps.size(), 0);
    std::size_t deepest = 0;
    for (std::size_t m = 0; m < tree_.maps.size(); ++m) {
      deepest = std::max(deepest, depths[m]);
      for (const Child& child : tree_.maps[m].children) {
        if (child.kind == Child::Kind::Map) {
          depths[child.index] = std::max(depths[child.index], depths[m] + 1);
        }
      }
    }
    return deepest;
  }

  /// Traces the segments of `piece` into `out` on, up to the first that fails.
  void trace_piece(const SourceMap& root, const Piece& piece, std::vector<LookupMemo>& memos,
                   Traced* out, std::optional<BindingError>& failure) const {
    const std::span<const Mapping> entries = sorted_line(root, piece.line);
    for (std::size_t j = piece.begin; j < piece.end; ++j) {
      auto traced = trace(entries[j], memos);
      if (!traced) {
        failure = std::move(traced).error();
        return;
      }
      out[j - piece.begin] = traced.value();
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
  OutputBuild build_;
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

Result<TraceResult, BindingError> trace_tree(const Tree& tree, OutputBuild build) {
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
  ZV_TRY(Tracer(tree, result, build).run());
  release_segments(result, tree_bytes);
  return result;
}

}  // namespace zenvora::tree
