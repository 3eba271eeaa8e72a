#include "zenvora/sourcemap/compose.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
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

Texts describe(const MappingLine& line) {
  Texts texts;
  for (const Mapping& mapping : line.entries) texts.push_back(describe(mapping));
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
  MappingLine& line0 = previous.line_at(0);
  line0.add_mapping(at(10, 0, 3, 30));
  line0.add_mapping(at(0, 0, 1, 10, 0));
  line0.add_mapping(at(5, 0, 2, 20));
  previous.line_at(1);
  MappingLine& line2 = previous.line_at(2);
  line2.add_mapping(Mapping::generated_only(3));
  line2.add_mapping(at(8, 0, 4, 40, 1));
  return previous;
}

TEST(Extends, RemapsEveryOriginalPositionThroughThePreviousMap) {
  SourceMap previous = previous_map();
  SourceMap map;
  map.add_source("intermediate.js");
  const uint32_t local = map.add_name("local");
  MappingLine& line = map.line_at(0);
  line.add_mapping(at(0, 0, 0, 0, local));  // exact match on the first entry
  line.add_mapping(at(1, 0, 0, 7, local));  // between two entries; its own name goes
  line.add_mapping(at(2, 0, 0, 12));        // after the last entry of the line
  line.add_mapping(at(3, 0, 0, 5));         // exact match in the middle
  line.add_mapping(Mapping::generated_only(4));
  line.add_mapping(at(5, 0, 1, 4, local));  // empty line of the previous map
  line.add_mapping(at(6, 0, 2, 1));         // before the first entry, which has no original
  line.add_mapping(at(7, 0, 2, 9));         // after the last entry, which has a name
  line.add_mapping(at(8, 0, 5, 0));         // beyond the previous map's lines
  line.add_mapping(at(9, 0, 2, 5));         // between an entry without original and the next

  ASSERT_TRUE(extends(map, previous).ok());

  EXPECT_EQ(map.sources, (Texts{"intermediate.js", "orig.js"}));
  EXPECT_EQ(map.names, (Texts{"local", "alpha", "beta"}));
  EXPECT_EQ(describe(map.mapping_lines[0]), (Texts{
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
  MappingLine& line = map.line_at(1);
  line.add_mapping(at(9, 0, 0, 6));
  line.add_mapping(at(1, 0, 0, 0));

  ASSERT_TRUE(extends(map, previous).ok());

  EXPECT_FALSE(map.mapping_lines[1].is_sorted);
  EXPECT_EQ(describe(map.mapping_lines[1]), (Texts{"9 -> 1:2:20", "1 -> 1:1:10 name 0"}));
  EXPECT_TRUE(map.mapping_lines[0].entries.empty());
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
  previous.line_at(0).add_mapping(at(0, 2, 0, 0, 1));
  map.line_at(0).add_mapping(at(0, 0, 0, 0));

  ASSERT_TRUE(extends(map, previous).ok());

  EXPECT_EQ(map.sources, (Texts{"a.js", "b.js", "c.js", "abs/d.js"}));
  // The empty content of b.js replaces this map's; d.js has no content to take.
  EXPECT_EQ(map.sources_content, (Texts{"A", "", "C"}));
  EXPECT_EQ(map.names, (Texts{"x", "y"}));
  EXPECT_EQ(describe(map.mapping_lines[0]), (Texts{"0 -> 3:0:0 name 0"}));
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
  map.line_at(0).add_mapping(at(0, 0, 0, 0));
  map.line_at(2).add_mapping(at(4, 0, 1, 2));

  ASSERT_TRUE(extends(map, previous).ok());

  EXPECT_EQ(map.sources, (Texts{"intermediate.js", "orig.js"}));
  EXPECT_EQ(map.sources_content, (Texts{"", "content"}));
  EXPECT_EQ(map.names, (Texts{"alpha"}));
  EXPECT_EQ(describe(map.mapping_lines[0]), (Texts{"0 -> none"}));
  EXPECT_EQ(describe(map.mapping_lines[2]), (Texts{"4 -> none"}));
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
    previous.line_at(0).add_mapping(at(0, 0, 7, 7, 0));
    previous.line_at(1).add_mapping(row.bad_entry);

    SourceMap map;
    map.add_source("intermediate.js");
    MappingLine& line = map.line_at(0);
    line.add_mapping(at(0, 0, 0, 0));
    line.add_mapping(at(1, 0, 1, 0));
    line.add_mapping(at(2, 0, 0, 0));

    const Status status = extends(map, previous);
    ASSERT_FALSE(status.ok()) << row.name;
    EXPECT_EQ(status.error(), (SourceMapError{row.expected, {}})) << row.name;
    // What came before the fault stays; the failing entry and those after it are untouched.
    EXPECT_EQ(map.sources, (Texts{"intermediate.js", "orig.js"})) << row.name;
    EXPECT_EQ(map.names, (Texts{"alpha"})) << row.name;
    EXPECT_EQ(describe(map.mapping_lines[0]),
              (Texts{"0 -> 1:7:7 name 0", "1 -> 0:1:0", "2 -> 0:0:0"}))
        << row.name;
  }
}

TEST(Extends, ComposesAChainOfThreeMaps) {
  // first: intermediate1 -> orig.js; second: intermediate2 -> intermediate1; third: final -> 2.
  SourceMap first;
  first.add_source("orig.js");
  first.add_name("fn");
  first.line_at(0).add_mapping(at(0, 0, 10, 0));
  first.line_at(0).add_mapping(at(4, 0, 10, 8, 0));
  SourceMap second;
  second.add_source("intermediate1.js");
  second.line_at(0).add_mapping(at(0, 0, 0, 0));
  second.line_at(0).add_mapping(at(2, 0, 0, 6));
  SourceMap third;
  third.add_source("intermediate2.js");
  third.line_at(3).add_mapping(at(1, 0, 0, 1));
  third.line_at(3).add_mapping(at(5, 0, 0, 3));

  ASSERT_TRUE(extends(second, first).ok());
  ASSERT_TRUE(extends(third, second).ok());

  EXPECT_EQ(third.sources, (Texts{"intermediate2.js", "intermediate1.js", "orig.js"}));
  EXPECT_EQ(describe(third.mapping_lines[3]), (Texts{"1 -> 2:10:0", "5 -> 2:10:8 name 0"}));
}

/// A map of a random chain: a few sources, contents and names from small pools, so that links
/// share and repeat them, and a few lines of entries pointing into lines of the next map. Some
/// paths go straight into the table, as other code may put them, repeats and unstored paths
/// among them; each "file://" of a doubled prefix is dropped by one more link.
SourceMap random_chain_map(std::mt19937& random) {
  static const Texts kPaths = {"a.js",
                               "./a.js",
                               "file://a.js",
                               "file://file://a.js",
                               "FILE://file://file://a.js",
                               "/abs/a.js",
                               "C:\\x\\a.js",
                               "webpack:///./a.js",
                               "",
                               "b.js",
                               "a//b.js",
                               "file:///abs/a.js"};
  static const Texts kNames = {"x", "y", "", "z"};
  auto pick = [&random](std::size_t n) { return static_cast<uint32_t>(random() % n); };
  SourceMap map(pick(6) == 0 ? "/abs" : "");
  for (uint32_t i = pick(5); i > 0; --i) {
    const std::string& path = kPaths[pick(kPaths.size())];
    if (pick(4) == 0) {
      map.sources.push_back(path);
    } else {
      map.add_source(path);
    }
  }
  const uint32_t contents =
      map.sources.empty() ? 0 : pick(static_cast<uint32_t>(map.sources.size()) + 1);
  for (uint32_t i = 0; i < contents; ++i)
    map.sources_content.push_back(pick(3) == 0 ? "" : std::to_string(pick(100)));
  for (uint32_t i = pick(4); i > 0; --i) map.add_name(kNames[pick(kNames.size())]);
  for (uint32_t line = 0; line < 3; ++line) {
    for (uint32_t i = pick(4); i > 0; --i) {
      const uint32_t column = pick(6);
      if (map.sources.empty() || pick(5) == 0) {
        map.line_at(line).add_mapping(Mapping::generated_only(column));
        continue;
      }
      std::optional<uint32_t> name;
      if (!map.names.empty() && pick(2) == 0) name = pick(static_cast<uint32_t>(map.names.size()));
      map.line_at(line).add_mapping(
          at(column, pick(static_cast<uint32_t>(map.sources.size())), pick(3), pick(6), name));
    }
  }
  return map;
}

std::vector<Texts> describe(const SourceMap& map) {
  std::vector<Texts> parts = {map.sources, map.sources_content, map.names};
  for (const MappingLine& line : map.mapping_lines) parts.push_back(describe(line));
  return parts;
}

// The chain composition joins the tables of all maps at once; extends link by link is the
// plain form of the same result.
TEST(ComposeChain, GivesWhatExtendsGivesLinkByLink) {
  std::mt19937 random(20261221);
  for (int round = 0; round < 3000; ++round) {
    std::vector<SourceMap> chain;
    for (uint32_t i = 2 + static_cast<uint32_t>(random() % 6); i > 0; --i) {
      chain.push_back(random_chain_map(random));
    }
    std::vector<SourceMap> expected = chain;
    for (std::size_t index = expected.size() - 1; index-- > 0;) {
      ASSERT_TRUE(extends(expected[index], expected[index + 1]).ok());
    }
    std::vector<SourceMap*> pointers;
    for (SourceMap& map : chain) pointers.push_back(&map);
    std::vector<std::size_t> released;
    ASSERT_TRUE(compose_chain(pointers, [&](std::size_t i) { released.push_back(i); }).ok());
    ASSERT_EQ(describe(chain[0]), describe(expected[0])) << "round " << round;
    EXPECT_EQ(released.size(), chain.size() - 1);
    EXPECT_EQ(released.back(), 1u);
  }
}

TEST(ComposeChain, FailsAsExtendsDoesOnAnIndexOutsideTheLastMap) {
  SourceMap first;
  first.add_source("first.js");
  first.line_at(0).add_mapping(at(0, 0, 0, 0));
  SourceMap last;
  last.add_source("last.js");
  last.line_at(0).add_mapping(at(0, 1, 0, 0));
  std::vector<SourceMap*> chain = {&first, &last};
  const Status status = compose_chain(chain, [](std::size_t) {});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind, SourceMapErrorKind::SourceIndexOutOfRange);
}

}  // namespace
}  // namespace zenvora::sourcemap
