#include "zenvora/sourcemap/compose.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zenvora::sourcemap {
namespace {

using Texts = std::vector<std::string>;

Mapping at(uint32_t column, uint32_t source, uint32_t line, uint32_t original_column,
           std::optional<uint32_t> name = std::nullopt) {
  return Mapping::with_original(column, OriginalLocation{line, original_column, source, name});
}

/// "generated -> source:line:column name", or "generated -> none" without an original location.
std::string describe(const Mapping& mapping) {
  std::string text = std::to_string(mapping.generated_column) + " -> ";
  if (!mapping.has_original()) return text + "none";
  text += std::to_string(mapping.source()) + ":" + std::to_string(mapping.original_line()) + ":" +
          std::to_string(mapping.original_column());
  if (mapping.has_name()) text += " name " + std::to_string(mapping.name());
  return text;
}

Texts describe(std::span<const Mapping> entries) {
  Texts texts;
  for (const Mapping& mapping : entries) texts.push_back(describe(mapping));
  return texts;
}

/// The previous map of most tests: one source and two names; line 0 holds entries at columns
/// 0, 5 and 10 (appended out of order), line 1 is empty, line 2 starts with an entry without
/// original location.
SourceMap previous_map() {
  SourceMap previous;
  previous.add_source("orig.js");
  previous.add_name("alpha");
  previous.add_name("beta");
  previous.mapping_lines.add_mapping(0, at(10, 0, 3, 30));
  previous.mapping_lines.add_mapping(0, at(0, 0, 1, 10, 0));
  previous.mapping_lines.add_mapping(0, at(5, 0, 2, 20));
  previous.mapping_lines.add_lines_up_to(1);
  previous.mapping_lines.add_mapping(2, Mapping::generated_only(3));
  previous.mapping_lines.add_mapping(2, at(8, 0, 4, 40, 1));
  return previous;
}

TEST(Extends, RemapsEveryOriginalPositionThroughThePreviousMap) {
  SourceMap previous = previous_map();
  SourceMap map;
  map.add_source("intermediate.js");
  const uint32_t local = map.add_name("local");
  map.mapping_lines.add_mapping(0, at(0, 0, 0, 0, local));  // exact match on the first entry
  map.mapping_lines.add_mapping(0,
                                at(1, 0, 0, 7, local));  // between two entries; its own name goes
  map.mapping_lines.add_mapping(0, at(2, 0, 0, 12));     // after the last entry of the line
  map.mapping_lines.add_mapping(0, at(3, 0, 0, 5));      // exact match in the middle
  map.mapping_lines.add_mapping(0, Mapping::generated_only(4));
  map.mapping_lines.add_mapping(0, at(5, 0, 1, 4, local));  // empty line of the previous map
  map.mapping_lines.add_mapping(0,
                                at(6, 0, 2, 1));  // before the first entry, which has no original
  map.mapping_lines.add_mapping(0, at(7, 0, 2, 9));  // after the last entry, which has a name
  map.mapping_lines.add_mapping(0, at(8, 0, 5, 0));  // beyond the previous map's lines
  map.mapping_lines.add_mapping(0,
                                at(9, 0, 2, 5));  // between an entry without original and the next

  ASSERT_TRUE(extends(map, previous).ok());

  EXPECT_EQ(map.sources, (Texts{"intermediate.js", "orig.js"}));
  EXPECT_EQ(map.names, (Texts{"local", "alpha", "beta"}));
  EXPECT_EQ(describe(map.mapping_lines.entries(0)), (Texts{
                                                        "0 -> 1:1:10 name 1",
                                                        "1 -> 1:2:20",
                                                        "2 -> 1:3:30",
                                                        "3 -> 1:2:20",
                                                        "4 -> none",
                                                        "5 -> none",
                                                        "6 -> none",
                                                        "7 -> 1:4:40 name 2",
                                                        "8 -> none",
                                                        "9 -> none",
                                                    }));
}

TEST(Extends, KeepsTheOrderOfItsOwnUnsortedLines) {
  SourceMap previous = previous_map();
  SourceMap map;
  map.add_source("intermediate.js");
  map.mapping_lines.add_mapping(1, at(9, 0, 0, 6));
  map.mapping_lines.add_mapping(1, at(1, 0, 0, 0));

  ASSERT_TRUE(extends(map, previous).ok());

  EXPECT_FALSE(map.mapping_lines.is_sorted(1));
  EXPECT_EQ(describe(map.mapping_lines.entries(1)), (Texts{"9 -> 1:2:20", "1 -> 1:1:10 name 0"}));
  EXPECT_TRUE(map.mapping_lines.entries(0).empty());
}

TEST(Extends, AddsThePreviousTablesAndReplacesContents) {
  SourceMap map;
  map.add_source("a.js");
  map.add_source("b.js");
  map.sources_content = {"A", "B"};
  map.add_name("x");

  SourceMap previous;
  previous.sources = {"b.js", "c.js", "/abs/./d.js"};
  previous.sources_content = {"", "C"};
  previous.names = {"y", "x"};
  previous.mapping_lines.add_mapping(0, at(0, 2, 0, 0, 1));
  map.mapping_lines.add_mapping(0, at(0, 0, 0, 0));

  ASSERT_TRUE(extends(map, previous).ok());

  EXPECT_EQ(map.sources, (Texts{"a.js", "b.js", "c.js", "abs/d.js"}));
  // The empty content of b.js replaces this map's; d.js has no content to take.
  EXPECT_EQ(map.sources_content, (Texts{"A", "", "C"}));
  EXPECT_EQ(map.names, (Texts{"x", "y"}));
  EXPECT_EQ(describe(map.mapping_lines.entries(0)), (Texts{"0 -> 3:0:0 name 0"}));
}

TEST(Extends, IgnoresContentsBeyondThePreviousSources) {
  SourceMap map;
  SourceMap previous;
  previous.sources = {"e.js"};
  previous.sources_content = {"E", "surplus"};

  ASSERT_TRUE(extends(map, previous).ok());

  EXPECT_EQ(map.sources, (Texts{"e.js"}));
  EXPECT_EQ(map.sources_content, (Texts{"E"}));
}

TEST(Extends, APreviousMapWithoutLinesLeavesNoOriginalLocations) {
  SourceMap previous;
  previous.add_source("orig.js");
  previous.add_name("alpha");
  previous.sources_content = {"content"};
  SourceMap map;
  map.add_source("intermediate.js");
  map.mapping_lines.add_mapping(0, at(0, 0, 0, 0));
  map.mapping_lines.add_mapping(2, at(4, 0, 1, 2));

  ASSERT_TRUE(extends(map, previous).ok());

  EXPECT_EQ(map.sources, (Texts{"intermediate.js", "orig.js"}));
  EXPECT_EQ(map.sources_content, (Texts{"", "content"}));
  EXPECT_EQ(map.names, (Texts{"alpha"}));
  EXPECT_EQ(describe(map.mapping_lines.entries(0)), (Texts{"0 -> none"}));
  EXPECT_EQ(describe(map.mapping_lines.entries(2)), (Texts{"4 -> none"}));
}

TEST(Extends, RejectsIndicesOutsideThePreviousTablesWithoutUndoing) {
  struct Case {
    const char* name;
    Mapping bad_entry;
    SourceMapErrorKind expected;
  };
  const Case cases[] = {
      {"source beyond the previous sources", at(0, 1, 9, 9),
       SourceMapErrorKind::SourceIndexOutOfRange},
      {"name beyond the previous names", at(0, 0, 9, 9, 1),
       SourceMapErrorKind::NameIndexOutOfRange},
      {"both beyond: the source is checked first", at(0, 1, 9, 9, 1),
       SourceMapErrorKind::SourceIndexOutOfRange},
  };
  for (const Case& row : cases) {
    SourceMap previous;
    previous.add_source("orig.js");
    previous.add_name("alpha");
    previous.mapping_lines.add_mapping(0, at(0, 0, 7, 7, 0));
    previous.mapping_lines.add_mapping(1, row.bad_entry);

    SourceMap map;
    map.add_source("intermediate.js");
    map.mapping_lines.add_mapping(0, at(0, 0, 0, 0));
    map.mapping_lines.add_mapping(0, at(1, 0, 1, 0));
    map.mapping_lines.add_mapping(0, at(2, 0, 0, 0));

    const Status status = extends(map, previous);
    ASSERT_FALSE(status.ok()) << row.name;
    EXPECT_EQ(status.error(), (SourceMapError{row.expected, {}})) << row.name;
    // What came before the fault stays; the failing entry and those after it are untouched.
    EXPECT_EQ(map.sources, (Texts{"intermediate.js", "orig.js"})) << row.name;
    EXPECT_EQ(map.names, (Texts{"alpha"})) << row.name;
    EXPECT_EQ(describe(map.mapping_lines.entries(0)),
              (Texts{"0 -> 1:7:7 name 0", "1 -> 0:1:0", "2 -> 0:0:0"}))
        << row.name;
  }
}

TEST(Extends, ComposesAChainOfThreeMaps) {
  // first: intermediate1 -> orig.js; second: intermediate2 -> intermediate1; third: final -> 2.
  SourceMap first;
  first.add_source("orig.js");
  first.add_name("fn");
  first.mapping_lines.add_mapping(0, at(0, 0, 10, 0));
  first.mapping_lines.add_mapping(0, at(4, 0, 10, 8, 0));
  SourceMap second;
  second.add_source("intermediate1.js");
  second.mapping_lines.add_mapping(0, at(0, 0, 0, 0));
  second.mapping_lines.add_mapping(0, at(2, 0, 0, 6));
  SourceMap third;
  third.add_source("intermediate2.js");
  third.mapping_lines.add_mapping(3, at(1, 0, 0, 1));
  third.mapping_lines.add_mapping(3, at(5, 0, 0, 3));

  ASSERT_TRUE(extends(second, first).ok());
  ASSERT_TRUE(extends(third, second).ok());

  EXPECT_EQ(third.sources, (Texts{"intermediate2.js", "intermediate1.js", "orig.js"}));
  EXPECT_EQ(describe(third.mapping_lines.entries(3)), (Texts{"1 -> 2:10:0", "5 -> 2:10:8 name 0"}));
}

}  // namespace
}  // namespace zenvora::sourcemap
