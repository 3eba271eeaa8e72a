/*
 * Checks the tables of a SourceMap: sources and names are stored once and answered by index,
 * contents run parallel to the sources, and mapping lines grow on demand. Sources are compared
 * after path normalization, names by their exact bytes. Several tests write the public vectors
 * directly, so the lookups must cope with entries they did not add themselves.
 */
#include "zenvora/sourcemap/source_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zenvora::sourcemap {
namespace {

using Texts = std::vector<std::string>;

TEST(SourceMap, StartsEmptyWithItsProjectRoot) {
  SourceMap map("/home/u/proj");
  EXPECT_EQ(map.project_root, "/home/u/proj");
  EXPECT_TRUE(map.sources.empty());
  EXPECT_TRUE(map.sources_content.empty());
  EXPECT_TRUE(map.names.empty());
  EXPECT_TRUE(map.mapping_lines.empty());
}

TEST(SourceMapAddSource, StoresEquivalentPathsOnce) {
  SourceMap map;
  EXPECT_EQ(map.add_source("src//a.js"), 0u);
  EXPECT_EQ(map.add_source("./src/a.js"), 0u);
  EXPECT_EQ(map.add_source("src/a.js"), 0u);
  EXPECT_EQ(map.add_source("file://src\\a.js"), 0u);
  EXPECT_EQ(map.add_source("src/A.js"), 1u);
  // An empty path is a source like any other, and "./" normalizes to the same empty text, so both
  // share index 2.
  EXPECT_EQ(map.add_source(""), 2u);
  EXPECT_EQ(map.add_source("./"), 2u);
  EXPECT_EQ(map.sources, (Texts{"src/a.js", "src/A.js", ""}));
}

TEST(SourceMapAddSource, MakesAbsolutePathsRelativeToTheRoot) {
  SourceMap map("/home/u/proj");
  // The root is removed before the lookup, which is why the relative spelling below finds the same
  // entry.
  EXPECT_EQ(map.add_source("/home/u/proj/src/a.js"), 0u);
  EXPECT_EQ(map.add_source("src/a.js"), 0u);
  EXPECT_EQ(map.add_source("/home/u/other/a.js"), 1u);
  EXPECT_EQ(map.sources, (Texts{"src/a.js", "../other/a.js"}));
}

TEST(SourceMapAddName, DeduplicatesByteForByteWithoutTransforming) {
  SourceMap map;
  EXPECT_EQ(map.add_name("value"), 0u);
  EXPECT_EQ(map.add_name("Value"), 1u);
  EXPECT_EQ(map.add_name(""), 2u);
  EXPECT_EQ(map.add_name("./a//b"), 3u);
  EXPECT_EQ(map.add_name("value"), 0u);
  EXPECT_EQ(map.add_name(""), 2u);
  EXPECT_EQ(map.names, (Texts{"value", "Value", "", "./a//b"}));
}

TEST(SourceMapAddName, FindsEntriesAppendedDirectly) {
  SourceMap map;
  // Assigning the vector bypasses add_name, so the repeated "a" stays. Lookups return the first
  // match, and the repeat still takes up index 2, which puts "c" at 3.
  map.names = {"a", "b", "a"};
  EXPECT_EQ(map.add_name("a"), 0u);
  EXPECT_EQ(map.add_name("b"), 1u);
  map.names.push_back("c");
  EXPECT_EQ(map.add_name("c"), 3u);
  EXPECT_EQ(map.add_name("d"), 4u);
}

TEST(SourceMapCopy, KeepsDeduplicatingIndependently) {
  SourceMap original;
  original.add_name("a");
  original.add_source("x.js");
  // The copy must find the entries it inherited, yet later additions must not cross over: index 1
  // becomes "b" in the copy and "c" in the original.
  SourceMap copy = original;
  EXPECT_EQ(copy.add_name("a"), 0u);
  EXPECT_EQ(copy.add_source("./x.js"), 0u);
  EXPECT_EQ(copy.add_name("b"), 1u);
  EXPECT_EQ(original.add_name("c"), 1u);
  EXPECT_EQ(copy.names, (Texts{"a", "b"}));
  EXPECT_EQ(original.names, (Texts{"a", "c"}));
}

TEST(SourceMapSetSourceContent, PadsWithEmptyTextsAndReplaces) {
  SourceMap map;
  for (const char* source : {"a.js", "b.js", "c.js", "d.js", "e.js"}) map.add_source(source);

  // Contents are matched to sources by index, so setting index 3 first fills 0 to 2 with empty
  // texts. Nothing is added for "e.js" until its own content is set.
  ASSERT_TRUE(map.set_source_content(3, "content d").ok());
  EXPECT_EQ(map.sources_content, (Texts{"", "", "", "content d"}));

  ASSERT_TRUE(map.set_source_content(1, "content b").ok());
  EXPECT_EQ(map.sources_content, (Texts{"", "content b", "", "content d"}));

  // An empty text replaces the content in place and the list keeps its length, so index 4 is
  // appended right after it.
  ASSERT_TRUE(map.set_source_content(3, "").ok());
  ASSERT_TRUE(map.set_source_content(4, "content e").ok());
  EXPECT_EQ(map.sources_content, (Texts{"", "content b", "", "", "content e"}));
}

TEST(SourceMapSetSourceContent, RejectsIndicesOutsideTheSources) {
  struct Case {
    const char* name;
    Texts sources;
    Texts contents;
    uint32_t index;
  };
  // The second row has fewer contents than sources, so padding done before the index check would
  // show up as a changed list. The last index is the largest uint32_t, where such padding would
  // need billions of texts.
  const Case cases[] = {
      {"no sources", {}, {}, 0},
      {"one past the end", {"a.js", "b.js"}, {"x"}, 2},
      {"far past the end", {"a.js"}, {}, 4294967295u},
  };
  for (const Case& row : cases) {
    SourceMap map;
    map.sources = row.sources;
    map.sources_content = row.contents;
    const Status status = map.set_source_content(row.index, "content");
    // Stops here on success, because error() is read next and is meaningful only for a failed
    // status.
    ASSERT_FALSE(status.ok()) << row.name;
    EXPECT_EQ(status.error(), (SourceMapError{SourceMapErrorKind::SourceIndexOutOfRange, {}}))
        << row.name;
    EXPECT_EQ(map.sources_content, row.contents) << row.name;
  }
}

TEST(MappingLinesAddMapping, AppendsEmptyLinesUntilTheLineExists) {
  SourceMap map;
  map.mapping_lines.add_mapping(3, Mapping::generated_only(7));
  ASSERT_EQ(map.mapping_lines.size(), 4u);
  for (uint32_t line = 0; line < 3; ++line) {
    EXPECT_TRUE(map.mapping_lines.entries(line).empty()) << "line " << line;
    EXPECT_TRUE(map.mapping_lines.is_sorted(line)) << "line " << line;
    // A line without entries reports column 0 and counts as sorted.
    EXPECT_EQ(map.mapping_lines.last_column(line), 0u) << "line " << line;
  }
  EXPECT_EQ(map.mapping_lines.entries(3).size(), 1u);

  map.mapping_lines.add_mapping(1, Mapping::generated_only(2));
  EXPECT_EQ(map.mapping_lines.size(), 4u);
  EXPECT_EQ(map.mapping_lines.entries(1).size(), 1u);
  EXPECT_EQ(map.mapping_lines.entries(3).size(), 1u);
}

}  // namespace
}  // namespace zenvora::sourcemap
