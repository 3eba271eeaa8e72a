#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zenvora/sourcemap/source_map.h"
#include "zenvora/tree/map_document.h"

namespace zenvora::tree {

/// Where the stored lines of a map sit among its generated lines, so that the empty lines
/// between the sections of an index map (whose offsets may be far apart) take no room: run k
/// starts at generated line `runs[k].line` with stored line `runs[k].stored`, and the stored lines
/// of a run follow one another; every line between runs is empty. No runs: line i is stored line
/// i, as for a plain map.
class LineRuns {
 public:
  struct Run {
    uint32_t line = 0;
    uint32_t stored = 0;
  };

  /// The stored line of generated line `line`, given the number of stored lines; nothing when
  /// the line is empty.
  std::optional<std::size_t> stored_line(uint32_t line, std::size_t stored_count) const noexcept;

  /// The generated line of stored line `stored`.
  uint32_t line_of(std::size_t stored) const noexcept;

  /// The stored line to add generated line `line` to, after every line stored so far
  /// (`stored_count` of them; `line` not before the last one's): the next stored lines up to it
  /// when the gap is short, else the start of a new run.
  std::size_t place(uint32_t line, std::size_t stored_count);

  const std::vector<Run>& runs() const noexcept { return runs_; }

 private:
  std::vector<Run> runs_;
};

/// A document's mappings decoded into one flattened map, ready for lookups. The segments'
/// source indices count the flattened sources; their names index `segments.names`.
struct DecodedMap {
  /// The segments by stored line (see `lines`).
  sourcemap::SourceMap segments;
  LineRuns lines;
  /// Per flattened source: its `sourcesContent` element when that is a string.
  std::vector<std::optional<std::string_view>> contents;
  /// Per flattened source: whether `ignoreList` (or `x_google_ignoreList`) holds its index.
  std::vector<bool> ignored;
};

/// Decodes `document`. Segments may name source indices below `source_slots` (at least the
/// document's source count: a transformation map of an array input has one slot whatever its
/// sources). Fails with an InvalidInput error saying what is wrong.
Result<DecodedMap, parallel::BindingError> decode_document(const MapDocument& document,
                                                           std::size_t source_slots);

}  // namespace zenvora::tree
