// Reading a written mappings text must give back the map's mappings, and writing what was read
// must give the same text again.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zenvora/sourcemap/vlq_reader.h"
#include "zenvora/sourcemap/vlq_writer.h"

namespace zenvora::sourcemap {
namespace {

constexpr uint32_t kSourceCount = 5;
constexpr uint32_t kNameCount = 7;

std::vector<std::string> numbered(std::string_view prefix, uint32_t count) {
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < count; ++i) texts.push_back(std::string(prefix) + std::to_string(i));
  return texts;
}

/// The entries of one line, as a list that can be compared.
std::vector<Mapping> line_entries(const SourceMap& map, std::size_t line) {
  const std::span<const Mapping> entries = map.mapping_lines.entries(line);
  return {entries.begin(), entries.end()};
}

std::vector<std::string_view> views(const std::vector<std::string>& texts) {
  return {texts.begin(), texts.end()};
}

/// A map of random lines: empty lines, out-of-order columns, entries with and without original
/// locations and names, and values from small deltas up to the full 32-bit range.
SourceMap random_map(uint32_t seed) {
  std::mt19937 random(seed);
  auto below = [&](uint32_t bound) {
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random);
  };
  // Small values, values whose differences cross the digit-count boundaries (+-16, +-512) and
  // values anywhere in the 32-bit range.
  auto value = [&] {
    const uint32_t kind = below(4);
    if (kind == 0) return static_cast<uint32_t>(random());
    return kind == 1 ? below(1100) : below(40);
  };

  SourceMap map;
  const uint32_t line_count = 1 + below(30);
  for (uint32_t line_index = 0; line_index < line_count; ++line_index) {
    const bool last = line_index + 1 == line_count;
    const uint32_t entry_count = below(4) == 0 && !last ? 0 : 1 + below(20);
    for (uint32_t i = 0; i < entry_count; ++i) {
      const uint32_t column = value();
      if (below(5) == 0) {
        map.mapping_lines.add_mapping(line_index, Mapping::generated_only(column));
        continue;
      }
      OriginalLocation original{value(), value(), below(kSourceCount), std::nullopt};
      if (below(2) == 0) original.name = below(kNameCount);
      map.mapping_lines.add_mapping(line_index, Mapping::with_original(column, original));
    }
  }
  return map;
}

TEST(VlqRoundTrip, ReadingWrittenTextGivesTheMappingsBack) {
  const std::vector<std::string> sources = numbered("s", kSourceCount);
  const std::vector<std::string> names = numbered("n", kNameCount);
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    SourceMap written = random_map(seed);
    std::string text;
    append_vlq_mappings(written, text);

    SourceMap read;
    const Status status = add_vlq_map(read, text, views(sources), {}, views(names), 0, 0);
    ASSERT_TRUE(status.ok()) << to_string(status.error().kind);
    ASSERT_EQ(read.mapping_lines.size(), written.mapping_lines.size());
    for (std::size_t i = 0; i < read.mapping_lines.size(); ++i) {
      ASSERT_EQ(line_entries(read, i), line_entries(written, i)) << "line " << i;
    }

    std::string again;
    append_vlq_mappings(read, again);
    EXPECT_EQ(again, text);
  }
}

// Every field value of one or two digits, in every field: the reader decodes those from their
// two bytes at once, and each value must come back, far from the end of the text and near it.
TEST(VlqRoundTrip, EveryShortValueReadsBackInEveryField) {
  constexpr int64_t kLargest = 511;
  // The running values go down by up to 130816 (the sum of 1 to 511) before they climb back.
  constexpr uint32_t kLowest = 130'816;
  constexpr uint32_t kBase = 200'000;
  std::vector<std::string> names;
  for (uint32_t i = 0; i <= kLowest; ++i) names.push_back(std::to_string(i));
  SourceMap written;
  written.mapping_lines.add_mapping(0, Mapping::with_original(0, {kBase, kBase, 0, kLowest}));
  int64_t value = kBase;
  for (int64_t delta = -kLargest; delta <= kLargest; ++delta) {
    value += delta;
    const auto column =
        static_cast<uint32_t>(written.mapping_lines.last_column(0) + kLargest + 1 + delta);
    const auto running = static_cast<uint32_t>(value);
    const uint32_t source = delta < 0 ? 0 : static_cast<uint32_t>(delta) % 2;
    const uint32_t name = running - (kBase - kLowest);
    written.mapping_lines.add_mapping(
        0, Mapping::with_original(column, {running, running, source, name}));
  }
  std::string text;
  append_vlq_mappings(written, text);

  SourceMap read;
  const Status status = add_vlq_map(read, text, {"a.js", "b.js"}, {}, views(names), 0, 0);
  ASSERT_TRUE(status.ok()) << to_string(status.error().kind);
  ASSERT_EQ(read.mapping_lines.size(), 1u);
  EXPECT_EQ(line_entries(read, 0), line_entries(written, 0));
}

TEST(VlqRoundTrip, WritesWhatWasReadInCanonicalForm) {
  struct CanonicalCase {
    std::string_view read;
    std::string_view written;
  };
  const CanonicalCase cases[] = {
      {"", ""},
      {"AAAA,,;", "AAAA"},
      {",AAAA;;AAAA;;", "AAAA;;AAAA"},
      {"AAAAAC", "AAAAA,C"},
      {"IAAA,HAAA", "CAAA,GAAA"},
      {"AAAAC;ACCCD", "AAAAC;ACCCD"},
  };
  for (const CanonicalCase& row : cases) {
    SCOPED_TRACE(row.read);
    SourceMap map;
    ASSERT_TRUE(add_vlq_map(map, row.read, {"a.js", "b.js"}, {}, {"x", "y"}, 0, 0).ok());
    std::string text;
    append_vlq_mappings(map, text);
    EXPECT_EQ(text, row.written);
  }
}

}  // namespace
}  // namespace zenvora::sourcemap
