/*
 * Checks the exact mappings text written for maps built by hand. The `at` helpers make segments,
 * map_with_lines stores them in the order given, and append_vlq_mappings adds their text to a
 * string. Since writing may sort the map's lines, the maps are not const, and one test writes
 * twice to show that the text stays the same. The last test covers write_vlq, which returns the
 * tables along with the text.
 */
#include "zenvora/sourcemap/vlq_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenvora::sourcemap {
namespace {

// The largest generated column, original line and original column that a segment can hold.
constexpr uint32_t kMax = 4294967295u;
// Source and name indices stop one below: a table cannot hold 2^32 entries.
constexpr uint32_t kMaxIndex = kMax - 1;

Mapping at(uint32_t column) { return Mapping::generated_only(column); }

// The arguments follow the field order of the text, while OriginalLocation takes the line first.
// So at(4, 0, 1, 2) after at(0, 0, 0, 0) reads off directly as "IACE": +4, 0, +1, +2.
Mapping at(uint32_t column, uint32_t source, uint32_t line, uint32_t original_column,
           std::optional<uint32_t> name = std::nullopt) {
  return Mapping::with_original(column, OriginalLocation{line, original_column, source, name});
}

/// A map whose lines hold `lines`, each entry appended in the given order.
SourceMap map_with_lines(const std::vector<std::vector<Mapping>>& lines) {
  SourceMap map;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Creates the line even when it gets no entries; without this, trailing empty lines would be
    // absent and their semicolons lost.
    map.mapping_lines.add_lines_up_to(static_cast<uint32_t>(i));
    for (const Mapping& entry : lines[i]) {
      map.mapping_lines.add_mapping(static_cast<uint32_t>(i), entry);
    }
  }
  return map;
}

struct WriterCase {
  std::string_view name;
  std::vector<std::vector<Mapping>> lines;
  std::string_view mappings;
};

TEST(AppendVlqMappings, WritesEveryCaseOfTheTable) {
  const WriterCase cases[] = {
      {"no lines", {}, ""},
      {"one empty line", {{}}, ""},
      {"empty lines keep their groups", {{}, {}, {at(0)}, {}}, ";;A;"},
      {"empty middle line", {{at(0, 0, 0, 0)}, {}, {at(4, 0, 1, 2)}}, "AAAA;;IACE"},
      {"running values cross lines, the column restarts",
       {{at(0, 0, 0, 0, 0), at(6), at(9, 1, 3, 0, 1)}, {at(2, 0, 2, 5)}},
       "AAAAA,M,GCGAC;EDDK"},
      {"two-digit and negative deltas",
       {{at(16), at(16, 0, 0, 16), at(16, 0, 0, 15), at(16, 0, 0, 31), at(16, 0, 0, 15)}},
       "gB,AAAgB,AAAD,AAAgB,AAAhB"},
      {"largest two-digit values and the first three-digit ones",
       {{at(0, 0, 0, 511), at(0, 0, 0, 0), at(0, 0, 0, 512), at(0, 0, 0, 0)}},
       "AAA+f,AAA/f,AAAggB,AAAhgB"},
      {"out of order entries are written in column order",
       {{at(9, 0, 0, 9), at(3, 0, 0, 3), at(5, 0, 0, 5)}},
       "GAAG,EAAE,IAAI"},
      {"equal columns keep their order and duplicates stay",
       {{at(4, 0, 0, 2), at(1), at(4, 0, 0, 1), at(4, 0, 0, 2)}},
       "C,GAAE,AAAD,AAAC"},
      {"full 32-bit differences are written exactly",
       {{at(kMax, kMaxIndex, kMax, kMax, kMaxIndex)}, {at(0, 0, 0, 0, 0)}},
       "+/////H8/////H+/////H+/////H8/////H;A9/////H//////H//////H9/////H"},
  };
  for (const WriterCase& row : cases) {
    SCOPED_TRACE(row.name);
    SourceMap map = map_with_lines(row.lines);
    std::string text;
    append_vlq_mappings(map, text);
    EXPECT_EQ(text, row.mappings);
  }
}

TEST(AppendVlqMappings, SortsTheMapAndWritesTheSameTextAgain) {
  SourceMap map = map_with_lines({{at(7), at(2)}, {at(1), at(0)}});
  std::string first;
  append_vlq_mappings(map, first);
  for (std::size_t line = 0; line < map.mapping_lines.size(); ++line) {
    EXPECT_TRUE(map.mapping_lines.is_sorted(line));
  }
  std::string second;
  append_vlq_mappings(map, second);
  // Column 2 comes first as E, then 7 as a delta of 5, K.
  EXPECT_EQ(first, "E,K;A,C");
  EXPECT_EQ(second, first);
}

TEST(AppendVlqMappings, AppendsAfterExistingText) {
  SourceMap map = map_with_lines({{at(1)}});
  std::string text = "prefix:";
  append_vlq_mappings(map, text);
  EXPECT_EQ(text, "prefix:C");
}

TEST(AppendVlqMappings, GrowsPastItsEstimateForWideSegments) {
  // Every segment here takes 30 bytes or more, far above the per-segment estimate.
  std::vector<Mapping> line;
  // Alternating between the extremes makes four fields swing by the full range in each segment.
  // The column stays at kMax, so after the first segment its delta is a single A.
  for (int i = 0; i < 2000; ++i) {
    const uint32_t value = i % 2 == 0 ? kMaxIndex : 0;
    line.push_back(at(kMax, value, value, value, value));
  }
  SourceMap map = map_with_lines({line});
  std::string text;
  append_vlq_mappings(map, text);
  std::string expected = "+/////H8/////H8/////H8/////H8/////H";
  for (int i = 1; i < 2000; ++i) {
    expected += i % 2 == 0 ? ",A8/////H8/////H8/////H8/////H" : ",A9/////H9/////H9/////H9/////H";
  }
  // Compared as a bool so that a failure prints 200 characters instead of two texts of about
  // 60,000.
  EXPECT_TRUE(text == expected) << text.substr(0, 200);
}

TEST(WriteVlq, CopiesTheTablesBesideTheText) {
  SourceMap map = map_with_lines({{at(0, 0, 0, 0, 0)}});
  map.add_source("a.js");
  map.add_name("x");
  ASSERT_TRUE(map.set_source_content(0, "content").ok());
  const EncodedMap encoded = write_vlq(map);
  EXPECT_EQ(encoded.mappings, "AAAAA");
  // Compared with the map after the call, so the tables must have been copied out and not moved.
  EXPECT_EQ(encoded.sources, map.sources);
  EXPECT_EQ(encoded.names, map.names);
  EXPECT_EQ(encoded.sources_content, map.sources_content);
}

}  // namespace
}  // namespace zenvora::sourcemap
