#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zenvora/formats/map_document.h"
#include "zenvora/parallel/binding_error.h"
#include "zenvora/parallel/thread_pool.h"
#include "zenvora/sourcemap/source_map.h"
#include "zenvora/tree/decoded_map.h"

namespace zenvora::tree {

/// An original source that a loader left as it is, with what the loader set for it. `content`
/// and `ignore` left unset take the importing map's `sourcesContent` and `ignoreList`.
struct Leaf {
  std::string source;
  std::optional<std::optional<std::string>> content;
  std::optional<bool> ignore;
};

/// What one source slot of a map leads to: another map of the tree or a leaf.
struct Child {
  enum class Kind : uint8_t { Map, Leaf } kind = Kind::Leaf;
  /// Index in Tree::maps or Tree::leaves.
  uint32_t index = 0;
};

/// One map of the tree and, per source slot, what that slot leads to.
struct TreeMap {
  formats::MapDocument* document = nullptr;
  std::vector<Child> children;
};

/// A tree of maps as the loader walk found it. `maps[0]` is the root; every map appears once
/// and in the order the walk met it, so that a failure names it by its index.
struct Tree {
  std::vector<TreeMap> maps;
  std::vector<Leaf> leaves;
};

/// The composed map: segments over the output's own source and name tables. The texts it
/// views live in the tree's documents and leaves and in `decoded`.
struct TraceResult {
  std::optional<std::string_view> file;
  /// Segments by stored line; each line is in column order and holds no redundant segment.
  sourcemap::SourceMap lines;
  /// The generated lines of the stored lines of `lines`: the root map's.
  LineRuns line_runs;
  std::vector<std::string_view> sources;
  std::vector<std::string_view> names;
  std::vector<std::optional<std::string_view>> contents;
  std::vector<uint32_t> ignore_list;
  std::vector<DecodedMap> decoded;
  /// Releases the decoded maps' segments on the pool while the caller makes its values; waited
  /// for when the result goes.
  std::unique_ptr<parallel::TaskGroup> releases;
};

/// How the output of a root traced in pieces is built: on the pool when it has enough threads
/// to gain from that, else in order on the calling thread; or always one way, which tests use to
/// compare the two.
enum class OutputBuild : uint8_t { kByPoolSize, kInOrder, kOnPool };

/// Decodes every map of `tree` on the thread pool, then traces each segment of the root map
/// down to a leaf: the greatest segment not after the position in each map below (none there:
/// the segment is dropped; a generated-only one: the segment keeps only its column), the name
/// of the deepest map that gives one. Segments that add nothing to the one before them on their
/// line are skipped; sources and names are numbered in order of first use. Fails with an
/// InvalidInput error naming the index in Tree::maps of the map at fault, or with OutOfMemory
/// (naming no map, whichever map was being worked on).
Result<TraceResult, parallel::BindingError> trace_tree(
    const Tree& tree, OutputBuild build = OutputBuild::kByPoolSize);

}  // namespace zenvora::tree
