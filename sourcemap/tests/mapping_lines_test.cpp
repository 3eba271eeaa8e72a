/*
 * Checks the container that holds the mappings of all lines and addresses them by line index. Each
 * line has its own entries, sorted flag and last column, and the tests interleave lines to show
 * that appending to or sorting one leaves its neighbours alone. Appending to an index past the end
 * creates the lines needed. Arrival numbers stored as original lines identify the entries after
 * they have been moved.
 */
#include "zenvora/sourcemap/mapping_lines.h"

#include <gtest/gtest.h>

#include <vector>

namespace zenvora::sourcemap {
namespace {

/// An entry at `column` whose original line tells the order in which it was appended.
Mapping entry(uint32_t column, uint32_t arrival) {
  return Mapping::with_original(column, OriginalLocation{arrival, 0, 0, std::nullopt});
}

std::vector<uint32_t> columns_of(const MappingLines& lines, std::size_t line) {
  std::vector<uint32_t> columns;
  for (const Mapping& mapping : lines.entries(line)) columns.push_back(mapping.generated_column);
  return columns;
}

std::vector<uint32_t> arrivals_of(const MappingLines& lines, std::size_t line) {
  std::vector<uint32_t> arrivals;
  for (const Mapping& mapping : lines.entries(line)) arrivals.push_back(mapping.original_line());
  return arrivals;
}

TEST(MappingLines, NewLinesAreEmptyAndSorted) {
  MappingLines lines;
  EXPECT_TRUE(lines.empty());
  // Takes the highest line index wanted, so 1 gives two lines.
  lines.add_lines_up_to(1);
  ASSERT_EQ(lines.size(), 2u);
  for (std::size_t line = 0; line < 2; ++line) {
    EXPECT_TRUE(lines.entries(line).empty());
    EXPECT_EQ(lines.last_column(line), 0u);
    EXPECT_TRUE(lines.is_sorted(line));
  }
}

TEST(MappingLinesAddMapping, TracksOrderAndTheLastColumn) {
  MappingLines lines;
  lines.add_mapping(0, entry(5, 0));
  lines.add_mapping(0, entry(5, 1));
  EXPECT_TRUE(lines.is_sorted(0)) << "an equal column keeps the line sorted";
  lines.add_mapping(0, entry(3, 2));
  EXPECT_FALSE(lines.is_sorted(0));
  // Follows the most recent append to the line, even when its column is smaller than an earlier
  // one.
  EXPECT_EQ(lines.last_column(0), 3u);
  lines.add_mapping(0, entry(9, 3));
  EXPECT_FALSE(lines.is_sorted(0)) << "a later ascending entry does not restore the flag";
  EXPECT_EQ(lines.last_column(0), 9u);
  EXPECT_EQ(columns_of(lines, 0), (std::vector<uint32_t>{5, 5, 3, 9}));
}

TEST(MappingLinesAddMapping, AppendsToAnEarlierLineWithoutDisturbingTheOthers) {
  MappingLines lines;
  lines.add_mapping(0, entry(1, 0));
  lines.add_mapping(2, entry(4, 1));
  lines.add_mapping(2, entry(6, 2));
  lines.add_mapping(0, entry(0, 3));
  lines.add_mapping(1, entry(7, 4));
  EXPECT_EQ(arrivals_of(lines, 0), (std::vector<uint32_t>{0, 3}));
  EXPECT_EQ(arrivals_of(lines, 1), (std::vector<uint32_t>{4}));
  EXPECT_EQ(arrivals_of(lines, 2), (std::vector<uint32_t>{1, 2}));
  // Column 0 came after column 1 here; the other two lines received ascending columns and keep
  // their flags.
  EXPECT_FALSE(lines.is_sorted(0));
  EXPECT_TRUE(lines.is_sorted(1));
  EXPECT_TRUE(lines.is_sorted(2));
  EXPECT_EQ(lines.last_column(2), 6u);
  EXPECT_EQ(lines.entry_count(), 5u);
}

TEST(MappingLinesEnsureSorted, SortsOneLineStablyByColumnOnly) {
  MappingLines lines;
  lines.add_mapping(0, entry(8, 9));
  lines.add_mapping(1, entry(5, 0));
  lines.add_mapping(1, entry(5, 1));
  lines.add_mapping(1, entry(3, 2));
  // Same column as an earlier entry but a smaller original line: the original takes no part.
  lines.add_mapping(1, Mapping::generated_only(5));
  lines.add_mapping(1, entry(0, 4));
  lines.add_mapping(2, entry(2, 8));
  lines.add_mapping(2, entry(1, 7));
  lines.ensure_sorted(1);

  EXPECT_TRUE(lines.is_sorted(1));
  // Column 0 was appended last, and sorting keeps that value rather than taking the new final
  // column, 5.
  EXPECT_EQ(lines.last_column(1), 0u);
  EXPECT_EQ(columns_of(lines, 1), (std::vector<uint32_t>{0, 3, 5, 5, 5}));
  // Only the first four arrivals are compared; the fifth entry was made without an original
  // location and is checked by that instead.
  const std::vector<uint32_t> arrivals = arrivals_of(lines, 1);
  EXPECT_EQ(arrivals[0], 4u);
  EXPECT_EQ(arrivals[1], 2u);
  EXPECT_EQ(arrivals[2], 0u);
  EXPECT_EQ(arrivals[3], 1u);
  EXPECT_FALSE(lines.entries(1)[4].has_original());
  EXPECT_EQ(arrivals_of(lines, 0), (std::vector<uint32_t>{9}));
  EXPECT_EQ(arrivals_of(lines, 2), (std::vector<uint32_t>{8, 7})) << "other lines stay as they are";
  EXPECT_FALSE(lines.is_sorted(2));
}

TEST(MappingLinesEnsureSorted, LeavesAKnownSortedLineAlone) {
  MappingLines lines;
  lines.add_lines_up_to(0);
  lines.add_mapping(1, entry(1, 0));
  lines.add_mapping(1, entry(1, 1));
  lines.add_mapping(1, entry(4, 2));
  // Comparing against a full copy also catches changes to flags, last columns or the other line.
  const MappingLines before = lines;
  lines.ensure_sorted(0);
  lines.ensure_sorted(1);
  EXPECT_EQ(lines, before);
}

}  // namespace
}  // namespace zenvora::sourcemap
