/*
 * Checks that joining the tables of a chain of source maps leaves the combined sources, contents
 * and names in the first map. The call also returns, for the last map, where each of its own
 * indexes landed in the joined tables. One test runs a table of small chains against expected
 * results; the other passes the same map at two places in one chain.
 */
#include "zenvora/sourcemap/chain_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zenvora::sourcemap {
namespace {

using Texts = std::vector<std::string>;

struct Link {
  Texts sources;  // put into the table as they are, as other code may
  // Paired with `sources` by position; it may be shorter, and a source without content then shows
  // as "" when a later one has some.
  Texts contents;
  Texts names;
};

struct Case {
  const char* name;
  std::vector<Link> chain;
  Link joined;
  // Joined index of each source of the last link: in the final row b.js and d.js land at 1 and 3.
  std::vector<uint32_t> last_sources;
  // The same for names: z and x of the first row map to 2 and 0 in x, y, z.
  std::vector<uint32_t> last_names;
};

TEST(JoinChainTables, LeavesTheTablesOfLinkByLinkComposition) {
  const Case cases[] = {
      {"every link brings its own source and name",
       {{{"a.js"}, {"A"}, {"x"}}, {{"b.js"}, {}, {"y"}}, {{"c.js"}, {"C"}, {"z", "x"}}},
       {{"a.js", "b.js", "c.js"}, {"A", "", "C"}, {"x", "y", "z"}},
       {2},
       {2, 0}},
      {"a doubled prefix is dropped once per link, then the path meets an earlier one",
       {{{"x.js"}, {}, {}}, {{"m.js"}, {}, {}}, {{"file://file://x.js"}, {"deep"}, {}}},
       {{"x.js", "m.js"}, {"deep", ""}, {}},
       {0},
       {}},
      {"paths that meet at a link keep the later one's content",
       {{{"a.js"}, {}, {}}, {{"./b.js", "b.js"}, {"first", "second"}, {}}},
       {{"a.js", "b.js"}, {"", "second"}, {}},
       {1, 1},
       {}},
      {"contents shorter than the sources are padded only up to the last one given",
       {{{"a.js", "b.js", "c.js"}, {}, {}}, {{"b.js", "d.js"}, {"B"}, {}}},
       {{"a.js", "b.js", "c.js", "d.js"}, {"", "B"}, {}},
       {1, 3},
       {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Sized up front, since `chain` holds pointers to the elements and growing the vector would
    // invalidate them.
    std::vector<SourceMap> maps(row.chain.size());
    std::vector<SourceMap*> chain;
    for (std::size_t i = 0; i < maps.size(); ++i) {
      maps[i].sources = row.chain[i].sources;
      maps[i].sources_content = row.chain[i].contents;
      maps[i].names = row.chain[i].names;
      chain.push_back(&maps[i]);
    }
    const ChainTranslation translation = join_chain_tables(chain);
    // The join writes into the first map, so the results are read from there.
    EXPECT_EQ(maps[0].sources, row.joined.sources);
    EXPECT_EQ(maps[0].sources_content, row.joined.contents);
    EXPECT_EQ(maps[0].names, row.joined.names);
    EXPECT_EQ(translation.sources, row.last_sources);
    EXPECT_EQ(translation.names, row.last_names);
  }
}

// The contents are moved out of the later maps; a map that stands twice must still give its
// contents at both places, as extends copying them does.
TEST(JoinChainTables, AMapTwiceInTheChainGivesItsContentsAtBothPlaces) {
  SourceMap first;
  first.sources = {"a.js"};
  SourceMap twice;
  twice.sources = {"b.js", "c.js"};
  twice.sources_content = {"B", "C"};
  SourceMap other;
  other.sources = {"d.js"};
  other.sources_content = {"D"};
  // The last link repeats b.js and c.js, so the joined table gains no entries after d.js.
  SourceMap* const chain[] = {&first, &twice, &other, &twice};
  join_chain_tables(chain);
  EXPECT_EQ(first.sources, (Texts{"a.js", "b.js", "c.js", "d.js"}));
  EXPECT_EQ(first.sources_content, (Texts{"", "B", "C", "D"}));
}

}  // namespace
}  // namespace zenvora::sourcemap
