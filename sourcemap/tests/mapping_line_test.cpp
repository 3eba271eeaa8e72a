/*
 * Checks the bookkeeping of a single line of mappings: appending keeps arrival order and updates a
 * sorted flag and the last column, and sorting happens only on request. The sort is stable and
 * looks at the generated column alone. Entries carry their arrival number as original line, so the
 * tests can see how equal columns were ordered.
 */
#include "zenvora/sourcemap/mapping_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace zenvora::sourcemap {
namespace {

/// An entry at `column` whose original line tells the order in which it was appended.
Mapping entry(uint32_t column, uint32_t arrival) {
  return Mapping::with_original(column, OriginalLocation{arrival, 0, 0, std::nullopt});
}

std::vector<uint32_t> columns_of(const MappingLine& line) {
  std::vector<uint32_t> columns;
  for (const Mapping& mapping : line.entries) columns.push_back(mapping.generated_column);
  return columns;
}

std::vector<uint32_t> arrivals_of(const MappingLine& line) {
  std::vector<uint32_t> arrivals;
  for (const Mapping& mapping : line.entries) arrivals.push_back(mapping.original_line());
  return arrivals;
}

TEST(MappingLine, NewLineIsEmptyAndSorted) {
  const MappingLine line;
  EXPECT_TRUE(line.entries.empty());
  EXPECT_EQ(line.last_column, 0u);
  EXPECT_TRUE(line.is_sorted);
}

TEST(MappingLineAddMapping, TracksOrderAndTheLastColumn) {
  MappingLine line;
  line.add_mapping(entry(5, 0));
  line.add_mapping(entry(5, 1));
  EXPECT_TRUE(line.is_sorted) << "an equal column keeps the line sorted";
  line.add_mapping(entry(3, 2));
  EXPECT_FALSE(line.is_sorted);
  // The last column is that of the newest entry, not the largest one: it drops from 5 to 3 here.
  EXPECT_EQ(line.last_column, 3u);
  line.add_mapping(entry(9, 3));
  EXPECT_FALSE(line.is_sorted) << "a later ascending entry does not restore the flag";
  EXPECT_EQ(line.last_column, 9u);
  EXPECT_EQ(columns_of(line), (std::vector<uint32_t>{5, 5, 3, 9}));
}

TEST(MappingLineEnsureSorted, SortsStablyByColumnOnly) {
  MappingLine line;
  line.add_mapping(entry(5, 0));
  line.add_mapping(entry(5, 1));
  line.add_mapping(entry(3, 2));
  // Same column as an earlier entry but a smaller original line: the original takes no part.
  line.add_mapping(Mapping::generated_only(5));
  // Columns 5, 5, 3, 5, 0 sort to 0, 3, 5, 5, 5, with the three fives in arrival order.
  line.add_mapping(entry(0, 4));
  line.ensure_sorted();

  EXPECT_TRUE(line.is_sorted);
  // Still the column appended last; sorting does not set it to 5, the column now at the end.
  EXPECT_EQ(line.last_column, 0u);
  EXPECT_EQ(columns_of(line), (std::vector<uint32_t>{0, 3, 5, 5, 5}));
  EXPECT_EQ(arrivals_of(line)[0], 4u);
  EXPECT_EQ(arrivals_of(line)[1], 2u);
  EXPECT_EQ(arrivals_of(line)[2], 0u);
  EXPECT_EQ(arrivals_of(line)[3], 1u);
  // The fifth entry has no original line to compare, so it is recognised by that absence.
  EXPECT_FALSE(line.entries[4].has_original());
}

TEST(MappingLineEnsureSorted, LeavesAKnownSortedLineAlone) {
  // An empty line counts as sorted, so this must equal a newly made one.
  MappingLine empty;
  empty.ensure_sorted();
  EXPECT_EQ(empty, MappingLine{});

  MappingLine sorted;
  sorted.add_mapping(entry(1, 0));
  sorted.add_mapping(entry(1, 1));
  sorted.add_mapping(entry(4, 2));
  // The copy lets equality cover the whole line, with the order of the two entries at column 1.
  const MappingLine before = sorted;
  sorted.ensure_sorted();
  EXPECT_EQ(sorted, before);
}

}  // namespace
}  // namespace zenvora::sourcemap
