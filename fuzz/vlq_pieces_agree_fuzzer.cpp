// Differential: reading arbitrary mappings text in pieces must give what the sequential reader
// gives, the first fault and the partial map included. The first byte picks the table sizes and
// offsets, the second how many pieces to cut the text into (up to one after every separator) and
// how large the first is.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_map_input.h"
#include "map_invariants.h"
#include "zenvora/sourcemap/vlq_piece_reader.h"

namespace {

using zenvora::sourcemap::SourceMap;
using zenvora::sourcemap::Status;

Status read_in_pieces(SourceMap& map, std::string_view mappings,
                      const zenvora::fuzz::MapShape& shape, zenvora::sourcemap::PieceCuts cuts) {
  std::vector<std::string_view> sources(zenvora::fuzz::kSources,
                                        zenvora::fuzz::kSources + shape.source_count);
  std::vector<std::string_view> contents(zenvora::fuzz::kContents,
                                         zenvora::fuzz::kContents + shape.source_count);
  std::vector<std::string_view> names(zenvora::fuzz::kNames,
                                      zenvora::fuzz::kNames + shape.name_count);
  auto reader = zenvora::sourcemap::VlqPieceReader::start(
      map, mappings, std::move(sources), std::move(contents), std::move(names), shape.line_offset,
      shape.column_offset, cuts);
  if (!reader.ok()) return std::move(reader).error();
  // Backwards, so that no piece relies on those before it having been done first.
  for (std::size_t i = reader.value().piece_count(); i-- > 0;) reader.value().decode(i);
  reader.value().assemble();
  for (std::size_t i = reader.value().placed_count(); i-- > 0;) reader.value().place(i);
  return reader.value().finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto shape = zenvora::fuzz::shape_from_byte(data[0]);
  const std::string_view mappings(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::size_t pieces = data[1] == 255 ? mappings.size() : std::size_t{data[1]} % 16 + 2;
  // The high bits give the first piece's share, from an equal part to most of the text.
  const double head_share = static_cast<double>(data[1] / 16) / 16.0;

  SourceMap sequential;
  const Status expected = zenvora::fuzz::read_fuzzed_map(sequential, mappings, shape);
  SourceMap in_pieces;
  const Status actual = read_in_pieces(in_pieces, mappings, shape, {pieces, head_share});

  zenvora::fuzz::require(actual.ok() == expected.ok(), "one reader failed, the other did not");
  if (!expected.ok()) {
    zenvora::fuzz::require(actual.error().kind == expected.error().kind, "fault kinds differ");
  }
  zenvora::fuzz::require(in_pieces.sources == sequential.sources &&
                             in_pieces.sources_content == sequential.sources_content &&
                             in_pieces.names == sequential.names,
                         "tables differ");
  zenvora::fuzz::require(in_pieces.mapping_lines == sequential.mapping_lines, "mappings differ");
  zenvora::fuzz::check_map_invariants(in_pieces);
  return 0;
}
