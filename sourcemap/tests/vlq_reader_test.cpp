/*
 * Checks how mappings text is decoded into a SourceMap, and what the map holds after a fault. A
 * table of short texts goes through add_vlq_map under varying offsets and input tables, and
 * describe_lines turns the resulting lines into one string to compare. Separate tests then look at
 * what that string cannot show: sortedness, merged sources, contents and names. The last tests
 * call add_vlq_mappings, which takes a source count and a name translation instead of the tables
 * themselves.
 */
#include "zenvora/sourcemap/vlq_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zenvora::sourcemap {
namespace {

/// The map's lines as text, one "[...]" per line; an entry is its generated column, followed by
/// "(source,line,column)" or "(source,line,column,name)" when it has an original location.
std::string describe_lines(const SourceMap& map) {
  // Entries are printed in stored order without sorting, so a comparison also checks arrival
  // order. A map without lines gives an empty string, while one empty line gives "[]".
  std::string text;
  for (std::size_t line = 0; line < map.mapping_lines.size(); ++line) {
    text += '[';
    const std::span<const Mapping> entries = map.mapping_lines.entries(line);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Mapping& entry = entries[i];
      if (i > 0) text += ',';
      text += std::to_string(entry.generated_column);
      // A generated-only entry ends here as a bare column, since it has no source, line or name to
      // read.
      if (!entry.has_original()) continue;
      text += '(' + std::to_string(entry.source()) + ',' + std::to_string(entry.original_line()) +
              ',' + std::to_string(entry.original_column());
      if (entry.has_name()) text += ',' + std::to_string(entry.name());
      text += ')';
    }
    text += ']';
  }
  return text;
}

const std::vector<std::string_view> kOneSource = {"s0.js"};

/// The input sources and names of a row.
enum class Inputs { kOneEach, kTwoSources, kTwoEach, kNoSources, kNoNames };

// The views point at string literals, so they stay valid after the returned vector is gone.
// kNoNames still gets a source, so that its row can fail on the name alone.
std::vector<std::string_view> input_sources(Inputs inputs) {
  if (inputs == Inputs::kNoSources) return {};
  if (inputs == Inputs::kTwoSources || inputs == Inputs::kTwoEach) return {"s0.js", "s1.js"};
  return {"s0.js"};
}

// kTwoSources and kNoSources fall through to the single name, so that a row about sources does not
// vary the names as well.
std::vector<std::string_view> input_names(Inputs inputs) {
  if (inputs == Inputs::kNoNames) return {};
  if (inputs == Inputs::kTwoEach) return {"n0", "n1"};
  return {"n0"};
}

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// One row of the table: the input of a call and its full outcome. `lines` is compared for failing
// rows too, where it states which segments were stored before the fault.
struct ReaderCase {
  std::string_view name;
  std::string_view mappings;
  int64_t line_offset;
  // The generated column starts from this value on each line: with offset 3, "CAAA;AAAA" gives
  // columns 4 and 3.
  int64_t column_offset;
  Inputs inputs;
  std::string_view lines;  // what the map holds afterwards, see describe_lines
  std::optional<SourceMapErrorKind> error;
};

using Kind = SourceMapErrorKind;
using enum Inputs;
// Converts to an empty `error`, which marks a row whose read must succeed.
constexpr std::nullopt_t kOk = std::nullopt;

// A digit carries five data bits, lowest first, and 32 marks a continuation; the lowest bit of the
// finished number is its sign. In "gB", g gives 0 and goes on, B gives 1 shifted by five, so 32,
// halved to 16; "hB" is 33, so -16. Thirteen digits reach 65 bits, which is why a thirteenth digit
// can lose its top bit. "+///////////P" is the largest int64_t: added to 0 it is merely above 32
// bits, added to 1 it overflows, and both report ValueTooLarge.
const ReaderCase kReaderCases[] = {
    {"one segment", "AAAA", 0, 0, kOneEach, "[0(0,0,0)]", kOk},
    {"relative columns", "AAAA,CAAC", 0, 0, kOneEach, "[0(0,0,0),1(0,0,1)]", kOk},
    {"leading semicolon leaves an empty line", ";AACA", 0, 0, kOneEach, "[][0(0,1,0)]", kOk},
    {"two empty lines", ";;AAAA", 0, 0, kOneEach, "[][][0(0,0,0)]", kOk},
    {"empty segments and trailing semicolon create nothing", "AAAA,,;", 0, 0, kOneEach,
     "[0(0,0,0)]", kOk},
    {"leading comma", ",AAAA", 0, 0, kOneEach, "[0(0,0,0)]", kOk},
    {"five fields carry a name", "AAAAA", 0, 0, kOneEach, "[0(0,0,0,0)]", kOk},
    {"sixth field starts the next segment", "AAAAAC", 0, 0, kOneEach, "[0(0,0,0,0),1]", kOk},
    {"out of order on one line", "IAAA,HAAA", 0, 0, kOneEach, "[4(0,0,0),1(0,0,0)]", kOk},
    {"column offset on a generated-only segment", "A", 0, 5, kOneEach, "[5]", kOk},
    {"column offset at every line start", "CAAA;AAAA", 0, 3, kOneEach, "[4(0,0,0)][3(0,0,0)]", kOk},
    {"negative line read but not stored", "AAAA;AAAA;ACAA", -1, 0, kTwoSources,
     "[0(0,0,0)][0(1,0,0)]", kOk},
    {"negative column fails on a negative line", "AAAA;AAAA", -1, -1, kOneEach, "",
     Kind::NegativeValue},
    {"empty text", "", 0, 0, kOneEach, "", kOk},
    {"running values continue across lines", "AAAAC;ACCCD", 0, 0, kTwoEach,
     "[0(0,0,0,1)][0(1,1,1,0)]", kOk},
    {"two-digit values", "gBAAA,hBAAgB", 0, 0, kOneEach, "[16(0,0,0),0(0,0,16)]", kOk},
    {"largest column", "+/////H", 0, 0, kOneEach, "[4294967295]", kOk},
    {"thirteen digits", "ggggggggggggA", 0, 0, kOneEach, "[0]", kOk},
    {"top bit of a thirteenth digit is lost", "ggggggggggggQ", 0, 0, kOneEach, "[0]", kOk},
    {"zero data in a continued digit", "gA", 0, 0, kOneEach, "[0]", kOk},
    {"line offset keeps the low 32 bits", "A", 4294967296, 0, kOneEach, "[0]", kOk},
    {"line offset at the 64-bit limit counts on exactly", ";A", kInt64Max, 0, kOneEach, "[0]", kOk},
    {"most negative line offset", "A;A", kInt64Min, 0, kOneEach, "", kOk},
    {"two fields", "AA", 0, 0, kOneEach, "", Kind::VlqUnexpectedEnd},
    {"comma where field 3 is due", "AA,A", 0, 0, kOneEach, "", Kind::VlqInvalidBase64},
    {"semicolon where field 4 is due", "AAA;", 0, 0, kOneEach, "", Kind::VlqInvalidBase64},
    {"continuation digit at the end", "+", 0, 0, kOneEach, "", Kind::VlqUnexpectedEnd},
    {"continuation digit at the end of field 5", "AAAAg", 0, 0, kOneEach, "",
     Kind::VlqUnexpectedEnd},
    {"comma inside a continued number", "g,", 0, 0, kOneEach, "", Kind::VlqInvalidBase64},
    {"padding character", "=", 0, 0, kOneEach, "", Kind::VlqInvalidBase64},
    {"url-safe digit", "-", 0, 0, kOneEach, "", Kind::VlqInvalidBase64},
    {"space", "AAAA, AAAA", 0, 0, kOneEach, "[0(0,0,0)]", Kind::VlqInvalidBase64},
    {"byte above 127", "\x80", 0, 0, kOneEach, "", Kind::VlqInvalidBase64},
    {"line break read as field 5", "AAAA\n", 0, 0, kOneEach, "", Kind::VlqInvalidBase64},
    {"negative column", "D", 0, 0, kOneEach, "", Kind::NegativeValue},
    {"negative original column", "AAAD", 0, 0, kOneEach, "", Kind::NegativeValue},
    {"column above 32 bits", "ggggggI", 0, 0, kOneEach, "", Kind::ValueTooLarge},
    {"original line above 32 bits", "AAggggggIA", 0, 0, kOneEach, "", Kind::ValueTooLarge},
    {"huge delta without overflow", "+///////////P", 0, 0, kOneEach, "", Kind::ValueTooLarge},
    {"huge negative delta without overflow", "////////////P", 0, 0, kOneEach, "",
     Kind::NegativeValue},
    {"positive 64-bit overflow", "C,+///////////P", 0, 0, kOneEach, "[1]", Kind::ValueTooLarge},
    {"negative 64-bit overflow", "////////////P", 0, -2, kOneEach, "", Kind::ValueTooLarge},
    {"column offset overflow", "C", 0, kInt64Max, kOneEach, "", Kind::ValueTooLarge},
    {"fourteen digits", "gggggggggggggA", 0, 0, kOneEach, "", Kind::VlqOverflow},
    {"invalid fourteenth digit", "ggggggggggggg=", 0, 0, kOneEach, "", Kind::VlqInvalidBase64},
    {"no sources", "AAAA", 0, 0, kNoSources, "", Kind::SourceIndexOutOfRange},
    {"source index past the sources", "ACAA", 0, 0, kOneEach, "", Kind::SourceIndexOutOfRange},
    {"source checked before name", "ACAAC", 0, 0, kOneEach, "", Kind::SourceIndexOutOfRange},
    {"name index past the names", "AAAAC", 0, 0, kOneEach, "", Kind::NameIndexOutOfRange},
    {"no names", "AAAAA", 0, 0, kNoNames, "", Kind::NameIndexOutOfRange},
    {"earlier field's error wins", "DAAAC", 0, 0, kOneEach, "", Kind::NegativeValue},
    {"segments before the fault stay", "AAAA;CAAA,F", 0, 0, kOneEach, "[0(0,0,0)][1(0,0,0)]",
     Kind::NegativeValue},
};

TEST(AddVlqMap, ReadsEveryCaseOfTheTable) {
  for (const ReaderCase& row : kReaderCases) {
    // Names the row in a failure message, as the assertions below are shared by the whole table.
    SCOPED_TRACE(row.name);
    SourceMap map;
    const Status status = add_vlq_map(map, row.mappings, input_sources(row.inputs), {},
                                      input_names(row.inputs), row.line_offset, row.column_offset);
    if (row.error.has_value()) {
      // Ends the test if the read succeeded, because the next lines need an error to look at.
      ASSERT_FALSE(status.ok());
      // Comparing the texts of the kinds makes a mismatch readable in the test output.
      EXPECT_EQ(to_string(status.error().kind), to_string(*row.error));
      EXPECT_FALSE(status.error().reason.has_value());
    } else {
      EXPECT_TRUE(status.ok()) << to_string(status.error().kind);
    }
    // Runs after success and failure alike. In "AAAA;CAAA,F" the column goes from 1 to -1 at F,
    // and the two segments before it must still be there.
    EXPECT_EQ(describe_lines(map), row.lines);
  }
}

TEST(AddVlqMap, KeepsArrivalOrderAndNotesAnUnsortedLine) {
  SourceMap map;
  // The first line gets columns 4 and 1, the second 0, 1 and 1, so equal neighbours must still
  // count as sorted.
  ASSERT_TRUE(add_vlq_map(map, "IAAA,HAAA;AAAA,CAAA,AAAA", kOneSource, {}, {}, 0, 0).ok());
  ASSERT_EQ(map.mapping_lines.size(), 2u);
  EXPECT_FALSE(map.mapping_lines.is_sorted(0));
  // The column of the entry that arrived last, not the greatest one, which is 4.
  EXPECT_EQ(map.mapping_lines.last_column(0), 1u);
  EXPECT_TRUE(map.mapping_lines.is_sorted(1));
}

TEST(AddVlqMap, SourcesSharingOnePathShareOneIndexAndTheLaterContent) {
  SourceMap map;
  // Both spellings normalize to "src/a.js". The second segment moves to input source 1, which must
  // come out as index 0 of the map.
  ASSERT_TRUE(
      add_vlq_map(map, "AAAA,ACAA", {"./src/a.js", "src//a.js"}, {"first", "second"}, {}, 0, 0)
          .ok());
  EXPECT_EQ(map.sources, std::vector<std::string>{"src/a.js"});
  EXPECT_EQ(map.sources_content, std::vector<std::string>{"second"});
  EXPECT_EQ(describe_lines(map), "[0(0,0,0),0(0,0,0)]");
}

TEST(AddVlqMap, MapsInputIndicesToTheIndicesOfAFilledMap) {
  SourceMap map;
  map.add_source("b.js");
  map.add_name("y");
  // Deltas run over the input's indices and are translated after summing. Input sources 0 and 1
  // become 1 and 0, because "b.js" was there first, and the names swap in the same way. Adding the
  // deltas to translated indices would give wrong entries.
  ASSERT_TRUE(add_vlq_map(map, "AAAAA,ACAAC", {"a.js", "b.js"}, {"A", "B"}, {"x", "y"}, 0, 0).ok());
  EXPECT_EQ(map.sources, (std::vector<std::string>{"b.js", "a.js"}));
  EXPECT_EQ(map.names, (std::vector<std::string>{"y", "x"}));
  EXPECT_EQ(map.sources_content, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(describe_lines(map), "[0(1,0,0,1),0(0,0,0,0)]");
}

TEST(AddVlqMap, AddsContentsOnlyForPositionsThatHaveASource) {
  SourceMap longer;
  // The empty text is enough here, since the tables are filled even when there are no segments.
  ASSERT_TRUE(add_vlq_map(longer, "", {"a.js"}, {"A", "surplus"}, {}, 0, 0).ok());
  EXPECT_EQ(longer.sources_content, std::vector<std::string>{"A"});

  SourceMap shorter;
  ASSERT_TRUE(add_vlq_map(shorter, "", {"a.js", "b.js", "c.js"}, {"A"}, {}, 0, 0).ok());
  EXPECT_EQ(shorter.sources.size(), 3u);
  // The contents end at the last one given and are not padded to the three sources.
  EXPECT_EQ(shorter.sources_content, std::vector<std::string>{"A"});
}

// A failed call does not leave the map as it was: its tables and the segments before the fault
// remain, so a caller must not take failure to mean an untouched map.
TEST(AddVlqMap, KeepsTablesAfterAFaultInTheText) {
  SourceMap map;
  const Status status = add_vlq_map(map, "AAAA,=", {"a.js"}, {"A"}, {"x"}, 0, 0);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind, SourceMapErrorKind::VlqInvalidBase64);
  EXPECT_EQ(map.sources, std::vector<std::string>{"a.js"});
  EXPECT_EQ(map.names, std::vector<std::string>{"x"});
  EXPECT_EQ(map.sources_content, std::vector<std::string>{"A"});
  EXPECT_EQ(describe_lines(map), "[0(0,0,0)]");
}

// The text alone: sources are slots that no path rule may merge, names what the caller made them.
TEST(AddVlqMappings, KeepsSourceIndicesTranslatesNamesAndLeavesTheTables) {
  SourceMap map;
  map.add_name("x");
  map.add_name("y");
  // The list {1, 0} translates names: the first segment has input name 1, stored as 0, and the
  // second goes back to input name 0, stored as 1. The source indices 0, 1 and 2 are stored as
  // read.
  ASSERT_TRUE(add_vlq_mappings(map, "AAAAC,ACAAD;ACAA", 3, {1, 0}).ok());
  // The segments now refer to sources that the map's own table does not hold; only the count
  // passed in bounds them.
  EXPECT_TRUE(map.sources.empty());
  EXPECT_EQ(map.names, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(describe_lines(map), "[0(0,0,0,0),0(1,0,0,1)][0(2,0,0)]");
}

TEST(AddVlqMappings, FaultsAnIndexPastTheCountsGiven) {
  struct Case {
    std::string_view text;
    std::size_t sources;
    // Its length is the bound for name indices. The 7 is a translated value, and is never stored
    // because input index 1 lies past the single entry.
    std::vector<uint32_t> names;
    SourceMapErrorKind fault;
    std::string_view kept;
  };
  // In the last row both the source and the name are out of range, and the source is reported.
  const Case cases[] = {
      {"AAAA,ACAA", 1, {}, SourceMapErrorKind::SourceIndexOutOfRange, "[0(0,0,0)]"},
      {"AAAA,AAAAC", 1, {7}, SourceMapErrorKind::NameIndexOutOfRange, "[0(0,0,0)]"},
      {"AAAAA", 0, {}, SourceMapErrorKind::SourceIndexOutOfRange, ""},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.text);
    SourceMap map;
    const Status status = add_vlq_mappings(map, one.text, one.sources, one.names);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().kind, one.fault);
    EXPECT_EQ(describe_lines(map), one.kept);
  }
}

}  // namespace
}  // namespace zenvora::sourcemap
