#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "zenvora/sourcemap/error.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::sourcemap {

struct ImportedTables;

/// The decoding buffers of VlqPieceReader, kept between reads so that their memory is reused
/// rather than asked from the system (and faulted in) anew for every map. One reader at a time.
class VlqPieceBuffers {
 public:
  VlqPieceBuffers();
  VlqPieceBuffers(VlqPieceBuffers&&) noexcept;
  VlqPieceBuffers& operator=(VlqPieceBuffers&&) noexcept;
  ~VlqPieceBuffers();

  /// Bytes of memory the buffers hold.
  std::size_t capacity_bytes() const noexcept;

 private:
  friend class VlqPieceReader;
  struct Store;
  std::unique_ptr<Store> store_;
};

/// How to cut a mappings text: into at most `pieces` pieces, the first of about `head_share` of
/// the text (or of an equal part, when that is more) and the others of similar size.
struct PieceCuts {
  std::size_t pieces = 1;
  double head_share = 0;
};

/// Reads one input map as add_vlq_map does, with the mappings text cut after separators into
/// pieces. The first piece, whose running values are known, is read straight into the map; the
/// others are decoded independently, each with its running values counted from 0, and then
/// placed into the map with the values they really start from. Decoding on its own costs more
/// per byte than reading into the map, so a first piece larger than the rest lets one thread
/// read it while the others decode. The result, the first fault in text order and what is stored
/// before it included, is exactly add_vlq_map's.
///
/// Use: decode(i) for every piece, then assemble(), then place(i) for every piece below
/// placed_count(), then finish(). Calls of decode, or of place, for different pieces may run at
/// the same time; nothing else may.
class VlqPieceReader {
 public:
  /// Adds the input's sources, names and contents to `map` (add_vlq_map's first steps; a failing
  /// content is returned at once) and cuts `mappings` as `cuts` says. The map and the text must
  /// outlive the reader. With one piece, a map that holds lines
  /// already, a negative line offset or one that could carry lines past 2^32 - 1, there are no
  /// pieces and finish() reads the whole text. `buffers`, when given, lends its memory to the
  /// reader and must outlive it.
  static Result<VlqPieceReader, SourceMapError> start(SourceMap& map, std::string_view mappings,
                                                      std::vector<std::string_view> sources,
                                                      std::vector<std::string_view> sources_content,
                                                      std::vector<std::string_view> names,
                                                      int64_t line_offset, int64_t column_offset,
                                                      PieceCuts cuts,
                                                      VlqPieceBuffers* buffers = nullptr);

  /// The reader of add_vlq_mappings: the mappings text alone, the map's tables left as they are,
  /// read from line 0 and column 0; cut and used as start's reader is.
  static VlqPieceReader start_mappings(SourceMap& map, std::string_view mappings,
                                       std::size_t source_count, std::vector<uint32_t> names,
                                       PieceCuts cuts, VlqPieceBuffers* buffers = nullptr);

  VlqPieceReader(VlqPieceReader&&) noexcept;
  VlqPieceReader& operator=(VlqPieceReader&&) noexcept;
  ~VlqPieceReader();

  std::size_t piece_count() const noexcept;

  /// Decodes piece `piece` on its own, or reads the first piece into the map; a fault only marks
  /// the piece, for finish() to read again or return.
  void decode(std::size_t piece);

  /// Works out the running values that every piece starts from, finds the first piece that
  /// cannot be placed (a fault in it, or a value its start puts out of range) and sizes the map.
  void assemble();

  /// The pieces before the first that cannot be placed.
  std::size_t placed_count() const noexcept;

  /// Writes the entries of piece `piece` into the map with their real values.
  void place(std::size_t piece);

  /// Reads the text from the first piece that could not be placed to its end, as add_vlq_map
  /// would, and returns its outcome.
  Status finish();

 private:
  struct State;
  explicit VlqPieceReader(std::unique_ptr<State> state);
  static VlqPieceReader cut(SourceMap& map, std::string_view mappings, ImportedTables tables,
                            int64_t line_offset, int64_t column_offset, PieceCuts cuts,
                            VlqPieceBuffers* buffers);
  void read_head();
  void assemble_lines(std::size_t entry_count);

  std::unique_ptr<State> state_;
};

}  // namespace zenvora::sourcemap
