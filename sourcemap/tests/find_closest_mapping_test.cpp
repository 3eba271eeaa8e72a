/*
 * Checks the lookup that picks, for a line and a generated column, the entry at that column or the
 * nearest one before it, and the lower-bound search offered next to it. The lookup takes a mutable
 * map because it sorts the queried line in place before searching, so the tests look at the map
 * afterwards as well as at the result. Maps are built by appending entries whose original line
 * records their arrival, which keeps entries with equal columns distinguishable after sorting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "zenvora/sourcemap/closest_entry.h"
#include "zenvora/sourcemap/find_closest_mapping.h"

namespace zenvora::sourcemap {
namespace {

/// A map whose line 0 holds one entry per column, appended in the order given; each entry's
/// original line is its position in that order, so a result tells which entry was chosen.
SourceMap map_with_line(const std::vector<uint32_t>& columns) {
  SourceMap map;
  // The entries below refer to source index 0, so the table needs one source.
  map.add_source("a.js");
  for (uint32_t arrival = 0; arrival < columns.size(); ++arrival) {
    map.mapping_lines.add_mapping(
        0, Mapping::with_original(columns[arrival], OriginalLocation{arrival, 0, 0, std::nullopt}));
  }
  return map;
}

// `chosen_arrival` is an index into `columns` as written, not into the sorted line. For {10, 0, 5}
// and query 7 the sorted columns are 0, 5, 10; the choice is column 5, which arrived at index 2.
struct LookupCase {
  const char* name;
  std::vector<uint32_t> columns;
  uint32_t query;
  uint32_t chosen_arrival;
};

TEST(FindClosestMapping, ChoosesTheEntryAtOrNearestBeforeTheColumn) {
  // A query before the first entry still yields that first entry, not null. Among equal columns an
  // exact query returns the entry at half the count, 3 / 2 = 1 and 6 / 2 = 3 in these rows, while
  // a query past the ties returns the last of them.
  const LookupCase cases[] = {
      {"between two entries", {0, 5, 10}, 7, 1},
      {"exact middle", {0, 5, 10}, 5, 1},
      {"exact first", {0, 5, 10}, 0, 0},
      {"exact last", {0, 5, 10}, 10, 2},
      {"after the last entry", {0, 5, 10}, 12, 2},
      {"before the first entry", {3, 8}, 1, 0},
      {"between the two", {3, 8}, 5, 0},
      {"after the last of two", {3, 8}, 9, 1},
      {"one entry, exact", {7}, 7, 0},
      {"one entry, before", {7}, 3, 0},
      {"one entry, after", {7}, 9, 0},
      {"three at one column, exact: the probe lands on the second", {4, 4, 4}, 4, 1},
      {"three at one column, after: the last", {4, 4, 4}, 9, 2},
      {"three at one column, before: the first", {4, 4, 4}, 1, 0},
      {"ties queried exactly follow the probe, not the ends", {1, 4, 4, 4, 4, 9}, 4, 3},
      {"between ties and the next: the last of the ties", {2, 4, 4, 6}, 5, 2},
      {"after the last of trailing ties: the last", {2, 4, 4}, 5, 2},
      {"unsorted line, between", {10, 0, 5}, 7, 2},
      {"unsorted line, after the last", {10, 0, 5}, 11, 0},
      {"unsorted line with ties keeps arrival order", {6, 2, 6}, 7, 2},
      {"largest column", {0, 4294967295u}, 4294967295u, 1},
  };
  for (const LookupCase& row : cases) {
    SourceMap map = map_with_line(row.columns);
    const Mapping* found = find_closest_mapping(map, 0, row.query);
    ASSERT_NE(found, nullptr) << row.name;
    ASSERT_TRUE(found->has_original()) << row.name;
    EXPECT_EQ(found->original_line(), row.chosen_arrival) << row.name;
  }
}

TEST(FindClosestMapping, FindsNothingOnAMissingOrEmptyLine) {
  SourceMap map = map_with_line({0, 5});
  map.mapping_lines.add_lines_up_to(2);
  EXPECT_EQ(find_closest_mapping(map, 1, 0), nullptr) << "empty line";
  EXPECT_EQ(find_closest_mapping(map, 2, 3), nullptr) << "empty last line";
  EXPECT_EQ(find_closest_mapping(map, 3, 0), nullptr) << "beyond the last line";
  EXPECT_EQ(find_closest_mapping(map, 4294967295u, 0), nullptr) << "largest line";
  EXPECT_EQ(map.mapping_lines.size(), 3u) << "a lookup adds no lines";
}

TEST(FindClosestMapping, ReturnsAChosenEntryWithoutOriginal) {
  SourceMap map;
  map.mapping_lines.add_mapping(0, Mapping::generated_only(2));
  map.mapping_lines.add_mapping(0,
                                Mapping::with_original(6, OriginalLocation{1, 1, 0, std::nullopt}));
  // Column 4 falls between 2 and 6. The entry at 2 wins although it has no original location; the
  // search does not move on to one that has.
  const Mapping* found = find_closest_mapping(map, 0, 4);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->generated_column, 2u);
  EXPECT_FALSE(found->has_original());
}

TEST(FindClosestMapping, SortsTheLineItLooksUpOnce) {
  SourceMap map = map_with_line({9, 1, 5});
  map.mapping_lines.add_mapping(1, Mapping::generated_only(3));
  map.mapping_lines.add_mapping(1, Mapping::generated_only(1));
  ASSERT_NE(find_closest_mapping(map, 0, 5), nullptr);

  EXPECT_TRUE(map.mapping_lines.is_sorted(0));
  const std::span<const Mapping> looked_up = map.mapping_lines.entries(0);
  EXPECT_EQ(looked_up[0].generated_column, 1u);
  EXPECT_EQ(looked_up[1].generated_column, 5u);
  EXPECT_EQ(looked_up[2].generated_column, 9u);
  // Sorting leaves this at the column appended last, 5, although the line now ends with 9.
  EXPECT_EQ(map.mapping_lines.last_column(0), 5u);
  EXPECT_FALSE(map.mapping_lines.is_sorted(1)) << "other lines stay as they are";
}

// The galloping search the engine and the tree share finds what bisection finds from any start.
TEST(FirstNotBelow, GallopingFromAnyPositionFindsWhatBisectionFinds) {
  // Already ascending, so the entries have the same indices as this vector and `std::lower_bound`
  // can act as the reference. The runs of 2 and 9 check that the first of equal columns is found:
  // 2 gives index 1, 3 gives index 4.
  const std::vector<uint32_t> columns = {0, 2, 2, 2, 5, 9, 9, 14, 20, 21, 22, 40};
  SourceMap map = map_with_line(columns);
  const std::span<const Mapping> entries = map.mapping_lines.entries(0);
  // Column 41 lies past the largest entry, so the expected result there is the entry count, 12.
  for (uint32_t column = 0; column <= 41; ++column) {
    const std::size_t expected = closest::first_not_below(entries, column);
    ASSERT_EQ(expected,
              static_cast<std::size_t>(std::lower_bound(columns.begin(), columns.end(), column) -
                                       columns.begin()));
    // Hints cover each valid index, including ones beyond the answer, so the search has to work
    // backwards as well as forwards.
    for (std::size_t hint = 0; hint < entries.size(); ++hint) {
      ASSERT_EQ(closest::first_not_below(entries, column, hint), expected)
          << "column " << column << " from " << hint;
    }
  }
}

}  // namespace
}  // namespace zenvora::sourcemap
