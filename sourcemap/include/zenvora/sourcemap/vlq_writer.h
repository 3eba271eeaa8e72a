#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zenvora/sourcemap/encoded_map.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::sourcemap {

/// Appends the VLQ mappings text of `map` to `out`: one ";"-separated group per line, segments
/// in column order. Sorts every line of the map. Cannot fail: the text is ASCII.
void append_vlq_mappings(SourceMap& map, std::string& out);

/// The mappings text of `map` with copies of its names, sources and contents. Sorts every line.
EncodedMap write_vlq(SourceMap& map);

/// The running values of the original fields that a segment's differences count from, in 64
/// bits so that every difference of two 32-bit values is exact.
struct VlqRunningValues {
  int64_t source = 0;
  int64_t original_line = 0;
  int64_t original_column = 0;
  int64_t name = 0;
};

/// Writes the mappings text of a map in pieces of whole lines that can be written at the same
/// time: each piece starts from the running values that the lines before it leave. The texts of
/// all pieces, in order, make exactly the text of append_vlq_mappings.
///
/// Use: prepare(i) for every piece, then plan(), then write(i) for every piece. Calls of prepare
/// or of write for different pieces may run at the same time; the map must not change between.
class VlqPieceWriter {
 public:
  /// Cuts the lines of `map` into at most `pieces` runs of similar size; the map is kept by
  /// reference.
  VlqPieceWriter(SourceMap& map, std::size_t pieces);

  std::size_t piece_count() const noexcept { return first_lines_.size() - 1; }

  /// Sorts the lines of piece `piece` and notes the running values it leaves.
  void prepare(std::size_t piece);

  /// Works out the running values at the start of every piece.
  void plan();

  /// Appends the text of piece `piece` to `out`.
  void write(std::size_t piece, std::string& out) const;

 private:
  struct Leaves {
    bool has_original = false;
    bool has_name = false;
    uint32_t source = 0;
    uint32_t original_line = 0;
    uint32_t original_column = 0;
    uint32_t name = 0;
  };

  MappingLines& lines_;
  std::vector<std::size_t> first_lines_;  // piece i holds lines first_lines_[i] to [i + 1]
  std::vector<VlqRunningValues> starts_;
  std::vector<Leaves> leaves_;
};

}  // namespace zenvora::sourcemap
