// The piece-wise reader, remapping and writer against the sequential ones on random maps: the
// results, the first fault and what is stored before it must be the same for every way of
// cutting the work, and for any order in which the pieces are done.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../src/remap_pieces.h"
#include "zenvora/sourcemap/compose.h"
#include "zenvora/sourcemap/find_closest_mapping.h"
#include "zenvora/sourcemap/vlq_piece_reader.h"
#include "zenvora/sourcemap/vlq_reader.h"
#include "zenvora/sourcemap/vlq_writer.h"

namespace zenvora::sourcemap {
namespace {

/// Random shapes that exercise the boundaries: long and empty lines, columns out of order and
/// tied, entries with and without original locations and names, values across the 32-bit range.
class RandomMaps {
 public:
  explicit RandomMaps(uint32_t seed) : random_(seed) {}

  uint32_t below(uint32_t bound) {
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random_);
  }

  /// A value that is small, crosses the one- and two-digit boundaries, or lies anywhere.
  uint32_t value() {
    const uint32_t kind = below(8);
    if (kind == 0) return static_cast<uint32_t>(random_());
    return kind < 3 ? below(1100) : below(12);
  }

  SourceMap map(uint32_t sources, uint32_t names, uint32_t max_lines) {
    SourceMap map;
    // Numbers alone: GCC 12 warns falsely about a literal prefix joined to a number.
    for (uint32_t i = 0; i < sources; ++i) map.add_source(std::to_string(i));
    for (uint32_t i = 0; i < names; ++i) map.add_name(std::to_string(i));
    const uint32_t line_count = 1 + below(max_lines);
    for (uint32_t line = 0; line < line_count; ++line) {
      map.mapping_lines.add_lines_up_to(line);
      const uint32_t count = below(3) == 0 ? 0 : below(4) == 0 ? 1 + below(60) : 1 + below(6);
      uint32_t column = below(20);
      for (uint32_t i = 0; i < count; ++i) {
        // Mostly ascending with ties, sometimes back.
        const uint32_t step = below(10);
        column = step == 0 ? column : step == 1 ? value() : column + below(30);
        if (sources == 0 || below(6) == 0) {
          map.mapping_lines.add_mapping(line, Mapping::generated_only(column));
          continue;
        }
        OriginalLocation original{value(), value(), below(sources), std::nullopt};
        if (names > 0 && below(2) == 0) original.name = below(names);
        map.mapping_lines.add_mapping(line, Mapping::with_original(column, original));
      }
    }
    return map;
  }

  /// `text` with one change that may or may not make it faulty somewhere.
  std::string damaged(std::string text) {
    static constexpr std::string_view kBytes = "AaBCDgz09+/,;;,=\n-";
    static constexpr std::string_view kInserts[] = {
        "gggggggggggggA", "ggggggI",       "D",  "AD", "AAD",    "AAAD", "AAAAD",
        "AAAAAAA",        "AAA",           ",,", ";;", "AAAAAC", "hB",   "gB",
        "//////D",        "2+/+/+/+/+/+/B"};
    if (text.empty() || below(4) == 0) {
      const std::size_t at = below(static_cast<uint32_t>(text.size()) + 1);
      return text.substr(0, at) + std::string(kInserts[below(16)]) + text.substr(at);
    } else if (below(2) == 0) {
      text[below(static_cast<uint32_t>(text.size()))] = kBytes[below(kBytes.size())];
    } else {
      text.erase(below(static_cast<uint32_t>(text.size())), 1 + below(3));
    }
    return text;
  }

  /// The numbers 0 to count - 1 in a random order.
  std::vector<std::size_t> order(std::size_t count) {
    std::vector<std::size_t> indices(count);
    std::iota(indices.begin(), indices.end(), 0);
    std::shuffle(indices.begin(), indices.end(), random_);
    return indices;
  }

 private:
  std::mt19937 random_;
};

std::vector<std::string_view> views(const std::vector<std::string>& texts) {
  return {texts.begin(), texts.end()};
}

void expect_same_maps(const SourceMap& actual, const SourceMap& expected) {
  EXPECT_EQ(actual.sources, expected.sources);
  EXPECT_EQ(actual.sources_content, expected.sources_content);
  EXPECT_EQ(actual.names, expected.names);
  EXPECT_TRUE(actual.mapping_lines == expected.mapping_lines);
}

void expect_same_status(const Status& actual, const Status& expected) {
  ASSERT_EQ(actual.ok(), expected.ok());
  if (!expected.ok()) {
    EXPECT_EQ(to_string(actual.error().kind), to_string(expected.error().kind));
  }
}

/// Cuts into `pieces` with a first piece of a random share: an equal part, or up to most of
/// the text, so that faults and line ends fall inside it as well as after it.
PieceCuts random_cuts(std::size_t pieces, RandomMaps& random) {
  return {pieces, 0.3 * random.below(4)};
}

/// Reads `text` with the piece reader, doing the pieces in a random order.
Status read_in_pieces(SourceMap& map, std::string_view text, const SourceMap& tables,
                      int64_t line_offset, int64_t column_offset, std::size_t pieces,
                      RandomMaps& random) {
  auto reader = VlqPieceReader::start(map, text, views(tables.sources), views(tables.names),
                                      views(tables.names), line_offset, column_offset,
                                      random_cuts(pieces, random));
  if (!reader.ok()) return std::move(reader).error();
  VlqPieceReader& pieces_reader = reader.value();
  for (std::size_t piece : random.order(pieces_reader.piece_count())) pieces_reader.decode(piece);
  pieces_reader.assemble();
  for (std::size_t piece : random.order(pieces_reader.placed_count())) pieces_reader.place(piece);
  return pieces_reader.finish();
}

/// Reads `text` alone with the piece reader, doing the pieces in a random order.
Status read_mappings_in_pieces(SourceMap& map, std::string_view text, std::size_t source_count,
                               const std::vector<uint32_t>& names, std::size_t pieces,
                               RandomMaps& random) {
  VlqPieceReader reader =
      VlqPieceReader::start_mappings(map, text, source_count, names, random_cuts(pieces, random));
  for (std::size_t piece : random.order(reader.piece_count())) reader.decode(piece);
  reader.assemble();
  for (std::size_t piece : random.order(reader.placed_count())) reader.place(piece);
  return reader.finish();
}

TEST(VlqPieceReader, ReadsExactlyAsTheSequentialReader) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    RandomMaps random(seed);
    const uint32_t source_count = random.below(4);
    const uint32_t name_count = random.below(4);
    SourceMap written = random.map(source_count, name_count, 12);
    std::string text;
    append_vlq_mappings(written, text);
    if (seed % 3 != 0) text = random.damaged(text);
    // Fewer inputs than the text uses now and then, for index faults.
    SourceMap tables;
    tables.sources = written.sources;
    tables.names = written.names;
    if (random.below(5) == 0 && !tables.sources.empty()) tables.sources.pop_back();
    if (random.below(5) == 0 && !tables.names.empty()) tables.names.pop_back();
    const int64_t line_offset = random.below(6) == 0 ? 3 : 0;
    const int64_t column_offset = random.below(6) == 0 ? 7 : 0;

    SourceMap expected;
    const Status sequential =
        add_vlq_map(expected, text, views(tables.sources), views(tables.names), views(tables.names),
                    line_offset, column_offset);
    // From two pieces up to a cut after every separator.
    for (const std::size_t pieces : {std::size_t{2}, std::size_t{3}, std::size_t{7}, text.size()}) {
      SCOPED_TRACE(pieces);
      SourceMap actual;
      const Status status =
          read_in_pieces(actual, text, tables, line_offset, column_offset, pieces, random);
      expect_same_status(status, sequential);
      expect_same_maps(actual, expected);
    }

    // The text alone, its name indices translated backwards.
    std::vector<uint32_t> names(tables.names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
      names[i] = static_cast<uint32_t>(names.size() - 1 - i);
    SourceMap expected_alone;
    const Status sequential_alone =
        add_vlq_mappings(expected_alone, text, tables.sources.size(), names);
    for (const std::size_t pieces : {std::size_t{2}, std::size_t{7}, text.size()}) {
      SCOPED_TRACE(pieces);
      SourceMap actual;
      const Status status =
          read_mappings_in_pieces(actual, text, tables.sources.size(), names, pieces, random);
      expect_same_status(status, sequential_alone);
      expect_same_maps(actual, expected_alone);
    }
  }
}

TEST(VlqPieceReader, CutsInsideLinesAndAtEmptySegments) {
  struct Case {
    const char* name;
    std::string_view text;
  };
  // Every cut of these texts falls after a "," or ";"; rows are chosen so that a piece starts
  // inside a line, on a run of separators, or carries a value that only its start puts out of
  // range.
  const Case cases[] = {
      {"one long line", "AAAA,CAAC,EAAE,GAAG,IAAI,KAAK,MAAM"},
      {"line out of order across a cut", "KAAA,DAAA,EAAA,BAAA"},
      {"ties across a cut", "EAAA,AAAA,AAAA,AAAA"},
      {"empty segments and lines", ",,AAAA,,;;,CACA,;,,;EAEA,,"},
      {"generated only", "A,C,E;G,I"},
      {"names across a cut", "AAAAA,CAAAC,EAAAD,GAAAA"},
      {"column below zero only after the cut", "CAAA,DAAA,DAAA"},
      {"source below zero only after the cut", "ACAA,ADAA,ADAA"},
      {"column too large only after the cut", "ggggggE,AAAA,ggggggE"},
      {"line too large after the cut", "AA+/////D,AA+/////D,AA+/////D"},
      {"original column too large after the cut", "AAA+/////D,AAA+/////D,AAA+/////D"},
      {"name out of range after the cut", "AAAAA,AAAAC,AAAAC"},
      {"value near the 64-bit limit after the cut", "AAA+/////H,AAA+///////////P"},
      {"fault in the last piece", "AAAA;AAAA;AAA"},
      {"fault in the first piece", "AA,AAAA;AAAA;AAAA"},
      {"six fields without a comma", "AAAAAC,AAAAAC;AAAAAC"},
  };
  const std::vector<std::string> sources = {"a.js", "b.js"};
  const std::vector<std::string> names = {"x", "y"};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    SourceMap tables;
    tables.sources = sources;
    tables.names = names;
    SourceMap expected;
    const Status sequential =
        add_vlq_map(expected, row.text, views(sources), views(names), views(names), 0, 0);
    RandomMaps random(7);
    for (std::size_t pieces = 2; pieces <= row.text.size(); ++pieces) {
      SCOPED_TRACE(pieces);
      SourceMap actual;
      const Status status = read_in_pieces(actual, row.text, tables, 0, 0, pieces, random);
      expect_same_status(status, sequential);
      expect_same_maps(actual, expected);
    }
  }
}

/// For each source and name of `previous`, its index in `map` once added there, as a
/// composition adds them (contents left out: they take no part in the mappings).
struct AddedTables {
  std::vector<uint32_t> sources;
  std::vector<uint32_t> names;
};

AddedTables add_tables(SourceMap& map, const SourceMap& previous) {
  AddedTables tables;
  for (const std::string& source : previous.sources)
    tables.sources.push_back(map.add_source(source));
  for (const std::string& name : previous.names) tables.names.push_back(map.add_name(name));
  return tables;
}

/// The composition's mappings step as it was first written: one binary search per entry with
/// find_closest_mapping.
Status remap_by_binary_search(SourceMap& map, SourceMap& previous, const AddedTables& tables) {
  for (Mapping& entry : map.mapping_lines.all_entries()) {
    if (!entry.has_original()) continue;
    const Mapping* found =
        find_closest_mapping(previous, entry.original_line(), entry.original_column());
    if (found == nullptr || !found->has_original()) {
      entry.clear_original();
      continue;
    }
    if (found->source() >= tables.sources.size()) {
      return SourceMapError{SourceMapErrorKind::SourceIndexOutOfRange, {}};
    }
    if (found->has_name() && found->name() >= tables.names.size()) {
      return SourceMapError{SourceMapErrorKind::NameIndexOutOfRange, {}};
    }
    OriginalLocation original{found->original_line(), found->original_column(),
                              tables.sources[found->source()], std::nullopt};
    if (found->has_name()) original.name = tables.names[found->name()];
    entry.set_original(original);
  }
  return {};
}

/// A map whose original positions fall on the lines and near the columns of `previous`, mostly
/// in order, as in real chains.
SourceMap map_through(const SourceMap& previous, RandomMaps& random) {
  SourceMap map = random.map(2, 2, 8);
  const auto lines = static_cast<uint32_t>(previous.mapping_lines.size() + 1);
  uint32_t line = 0;
  uint32_t column = 0;
  for (Mapping& entry : map.mapping_lines.all_entries()) {
    if (!entry.has_original()) continue;
    if (random.below(5) == 0) line = random.below(lines);
    column = random.below(4) == 0 ? random.below(200) : column + random.below(20);
    OriginalLocation original = *entry.original();
    original.original_line = line;
    original.original_column = column;
    entry.set_original(original);
  }
  return map;
}

TEST(RemapPiece, RemapsExactlyAsTheBinarySearchComposition) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    RandomMaps random(seed);
    const SourceMap previous = random.map(3, 3, 10);
    const SourceMap map = map_through(previous, random);

    SourceMap expected = map;
    SourceMap expected_previous = previous;
    const AddedTables expected_tables = add_tables(expected, expected_previous);
    ASSERT_TRUE(remap_by_binary_search(expected, expected_previous, expected_tables).ok());

    SourceMap sequential = map;
    SourceMap sequential_previous = previous;
    const AddedTables tables = add_tables(sequential, sequential_previous);
    const auto sources = IndexTranslation::through(tables.sources);
    const auto names = IndexTranslation::through(tables.names);
    ASSERT_TRUE(remap_mappings(sequential, sequential_previous, sources, names).ok());
    expect_same_maps(sequential, expected);
    expect_same_maps(sequential_previous, expected_previous);

    for (const std::size_t pieces : {std::size_t{1}, std::size_t{3}, std::size_t{50}}) {
      SCOPED_TRACE(pieces);
      SourceMap actual = map;
      SourceMap actual_previous = previous;
      static_cast<void>(add_tables(actual, actual_previous));
      ASSERT_TRUE(prepare_remap_in_pieces(actual, actual_previous, sources, names));
      const std::size_t count = actual.mapping_lines.entry_count();
      for (std::size_t piece : random.order(pieces)) {
        remap_piece(actual, actual_previous, sources, names, count * piece / pieces,
                    count * (piece + 1) / pieces);
      }
      expect_same_maps(actual, expected);
      // The lookups sorted the same lines of the previous map.
      expect_same_maps(actual_previous, expected_previous);
    }
  }
}

TEST(RemapPiece, IsRefusedWhenAnIndexOfThePreviousMapIsNotCovered) {
  SourceMap previous;
  previous.mapping_lines.add_mapping(0, Mapping::with_original(0, {0, 0, 1, std::nullopt}));
  const SourceMap map;
  SourceMap looked_up = previous;
  EXPECT_FALSE(prepare_remap_in_pieces(map, looked_up, IndexTranslation::unchanged(1),
                                       IndexTranslation::unchanged(0)));
  previous.mapping_lines.add_mapping(0, Mapping::with_original(0, {0, 0, 0, 0}));
  looked_up = previous;
  EXPECT_FALSE(prepare_remap_in_pieces(map, looked_up, IndexTranslation::unchanged(2),
                                       IndexTranslation::unchanged(0)))
      << "a name outside the names";
  EXPECT_TRUE(prepare_remap_in_pieces(map, looked_up, IndexTranslation::unchanged(2),
                                      IndexTranslation::unchanged(1)));
}

TEST(VlqPieceWriter, WritesExactlyAsTheSequentialWriter) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    RandomMaps random(seed);
    const SourceMap map = random.map(4, random.below(2) * 4, 20);
    SourceMap sequential = map;
    std::string expected;
    append_vlq_mappings(sequential, expected);
    for (const std::size_t pieces :
         {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{64}}) {
      SCOPED_TRACE(pieces);
      SourceMap actual = map;
      VlqPieceWriter writer(actual, pieces);
      for (std::size_t piece : random.order(writer.piece_count())) writer.prepare(piece);
      writer.plan();
      std::vector<std::string> texts(writer.piece_count());
      for (std::size_t piece : random.order(writer.piece_count()))
        writer.write(piece, texts[piece]);
      std::string joined;
      for (const std::string& text : texts) joined += text;
      EXPECT_EQ(joined, expected);
      EXPECT_TRUE(actual.mapping_lines == sequential.mapping_lines) << "both sort every line";
    }
  }
}

}  // namespace
}  // namespace zenvora::sourcemap
