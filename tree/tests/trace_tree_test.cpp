#include "zenvora/tree/trace_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "zenvora/formats/map_document.h"
#include "zenvora/sourcemap/vlq_writer.h"
#include "zenvora/tree/decoded_map.h"
#include "zenvora/tree/output_json.h"

namespace zenvora::tree {
namespace {

using formats::MapDocument;
using sourcemap::Mapping;
using sourcemap::OriginalLocation;

std::unique_ptr<MapDocument> read_ok(std::string_view text) {
  auto read = MapDocument::read(text);
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().reason());
  return read.ok() ? std::move(read).value() : nullptr;
}

Mapping at(uint32_t column, uint32_t source, uint32_t line, uint32_t original_column) {
  return Mapping::with_original(column, OriginalLocation{line, original_column, source, {}});
}

TEST(DecodeDocument, FlattensSectionsWithOffsetsAndStopsAtTheNextSection) {
  // Section 0 runs from 0:0 up to the start of section 1 at 1:4; its segment at 1:5 is dropped.
  // Section 1's first line is shifted by 4 columns, its second line is not.
  const auto document = read_ok(R"({"sections":[
    {"offset":{"line":0,"column":0},"map":{"sources":["a"],"mappings":"AAAA,EAAE;AACA,KAAK"}},
    {"offset":{"line":1,"column":4},"map":{"sources":["b","c"],"ignoreList":[1],
                                          "mappings":"ACAA;AAAA"}}]})");
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(document->is_index_map());
  EXPECT_EQ(document->source_count(), 3u);

  auto decoded = decode_document(*document, 0);
  ASSERT_TRUE(decoded.ok()) << decoded.error().reason();
  const auto& lines = decoded.value().segments.mapping_lines;
  ASSERT_EQ(lines.size(), 3u);
  const auto line = [&lines](std::size_t index) {
    const std::span<const Mapping> entries = lines.entries(index);
    return std::vector<Mapping>(entries.begin(), entries.end());
  };
  EXPECT_EQ(line(0), (std::vector<Mapping>{at(0, 0, 0, 0), at(2, 0, 0, 2)}));
  EXPECT_EQ(line(1), (std::vector<Mapping>{at(0, 0, 1, 2), at(4, 2, 0, 0)}));
  EXPECT_EQ(line(2), (std::vector<Mapping>{at(0, 2, 0, 0)}));
  EXPECT_EQ(decoded.value().ignored, (std::vector<bool>{false, false, true}));
}

TEST(LineRuns, StoresShortGapsAsEmptyLinesAndLongOnesAsRuns) {
  LineRuns runs;
  std::size_t stored = 0;
  // Lines 3 and 10 are stored densely from line 0; line 5000 starts a run, 5001 continues it.
  for (uint32_t line : {3u, 10u, 5000u, 5001u, 1u << 30}) {
    const std::size_t at = runs.place(line, stored);
    stored = at + 1;
  }
  EXPECT_EQ(stored, 14u);
  EXPECT_EQ(runs.runs().size(), 3u);
  const struct {
    uint32_t line;
    std::optional<std::size_t> stored;
  } rows[] = {{0, 0},
              {3, 3},
              {10, 10},
              {11, std::nullopt},
              {4999, std::nullopt},
              {5000, 11},
              {5001, 12},
              {5002, std::nullopt},
              {1u << 30, 13},
              {(1u << 30) + 1, std::nullopt}};
  for (const auto& row : rows) {
    EXPECT_EQ(runs.stored_line(row.line, stored), row.stored) << row.line;
    if (row.stored) {
      EXPECT_EQ(runs.line_of(*row.stored), row.line);
    }
  }
}

TEST(DecodeDocument, KeepsNoEntryPerEmptyLineBetweenFarSections) {
  const auto document = read_ok(R"({"sections":[
    {"offset":{"line":0,"column":0},"map":{"sources":["a"],"mappings":"AAAA"}},
    {"offset":{"line":4000000,"column":0},"map":{"sources":["b"],"mappings":"AAAA;AACA"}}]})");
  ASSERT_NE(document, nullptr);
  auto decoded = decode_document(*document, 0);
  ASSERT_TRUE(decoded.ok()) << decoded.error().reason();
  const DecodedMap& map = decoded.value();
  EXPECT_EQ(map.segments.mapping_lines.size(), 3u);
  EXPECT_EQ(map.lines.stored_line(4000001, 3), std::optional<std::size_t>(2));
  EXPECT_EQ(map.lines.stored_line(1, 3), std::nullopt);

  Tree tree;
  tree.leaves = {Leaf{"a.ts", {}, {}}, Leaf{"b.ts", {}, {}}};
  tree.maps = {{document.get(), {{Child::Kind::Leaf, 0}, {Child::Kind::Leaf, 1}}}};
  auto result = trace_tree(tree);
  ASSERT_TRUE(result.ok()) << result.error().reason();
  const std::string text = mappings_text(result.value());
  EXPECT_EQ(text, "AAAA" + std::string(4000000, ';') + "ACAA;AACA");
}

TEST(RemapTree, NamesTheMapAtFault) {
  const auto root = read_ok(R"({"sources":["a"],"mappings":"AAAA"})");
  const auto child = read_ok(R"({"sources":["x"],"mappings":"ACAA"})");
  ASSERT_NE(child, nullptr);

  Tree upward;
  upward.maps = {{root.get(), {{Child::Kind::Map, 0}}}};
  auto refused = trace_tree(upward);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().map_index, 0u);

  // The child's segment names source 1, which it does not have.
  Tree tree;
  tree.leaves = {Leaf{"x.ts", {}, {}}};
  tree.maps = {{root.get(), {{Child::Kind::Map, 1}}}, {child.get(), {{Child::Kind::Leaf, 0}}}};
  auto failed = trace_tree(tree);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().map_index, 1u);
  EXPECT_NE(failed.error().reason().find("past the end of sources"), std::string::npos);
}

TEST(RemapTree, LeafDefaultsComeFromTheImporterAndTheLoaderOverridesThem) {
  const auto root =
      read_ok(R"({"sources":["a","b"],"sourcesContent":["A","B"],"ignoreList":[0],"names":["n"],)"
              R"("mappings":"AAAAA,CCAA,CAAA"})");
  Tree tree;
  tree.leaves = {Leaf{"a.ts", {}, {}}, Leaf{"b.ts", std::optional<std::string>("loaded"), true}};
  tree.maps = {{root.get(), {{Child::Kind::Leaf, 0}, {Child::Kind::Leaf, 1}}}};
  auto result = trace_tree(tree);
  ASSERT_TRUE(result.ok()) << result.error().reason();
  const TraceResult& remapped = result.value();
  EXPECT_EQ(remapped.sources, (std::vector<std::string_view>{"a.ts", "b.ts"}));
  EXPECT_EQ(remapped.contents,
            (std::vector<std::optional<std::string_view>>{"A", std::string_view("loaded")}));
  EXPECT_EQ(remapped.ignore_list, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(remapped.names, (std::vector<std::string_view>{"n"}));
  // The third segment repeats the second's position and is skipped.
  ASSERT_EQ(remapped.lines.mapping_lines.size(), 1u);
  EXPECT_EQ(remapped.lines.mapping_lines.entries(0).size(), 2u);
}

// A root of tens of thousands of segments is traced in pieces on the pool, a small one in
// order on the calling thread: the first lines of a large root must come out as the same root cut
// to those lines does, with names and generated-only segments among them.
TEST(RemapTree, TracesALargeRootAsTheSameRootCutShort) {
  const auto root_of = [](int lines) {
    std::string mappings;
    for (int line = 0; line < lines; ++line) {
      if (line > 0) mappings += ';';
      mappings += "AACA";
      for (int i = 0; i < 15; ++i) mappings += ",CAAC,C,CAACA";
    }
    return R"({"sources":["a"],"names":["n"],"mappings":")" + mappings + "\"}";
  };
  std::string child_mappings = "AAAA";
  for (int line = 0; line < 600; ++line) child_mappings += ";AAAA,EAAE,EAACA";
  const auto child =
      read_ok(R"({"sources":["x"],"names":["m"],"mappings":")" + child_mappings + "\"}");
  // A result views its tree's leaves, so each tree outlives its result.
  const auto tree_of = [&](MapDocument& root) {
    Tree tree;
    tree.leaves = {Leaf{"x.ts", {}, {}}};
    tree.maps = {{&root, {{Child::Kind::Map, 1}}}, {child.get(), {{Child::Kind::Leaf, 0}}}};
    return tree;
  };
  const auto large_root = read_ok(root_of(1000));
  const auto short_root = read_ok(root_of(100));
  const Tree large_tree = tree_of(*large_root);
  const Tree short_tree = tree_of(*short_root);
  auto large = trace_tree(large_tree);
  auto cut = trace_tree(short_tree);
  ASSERT_TRUE(large.ok() && cut.ok());
  EXPECT_EQ(large.value().names, (std::vector<std::string_view>{"n", "m"}));
  EXPECT_EQ(cut.value().names, large.value().names);
  EXPECT_EQ(cut.value().sources, large.value().sources);
  const std::string large_text = mappings_text(large.value());
  const std::string cut_text = mappings_text(cut.value());
  ASSERT_GT(cut_text.size(), 1000u);
  EXPECT_EQ(large_text.substr(0, cut_text.size()), cut_text);
}

/// The JSON text of a map of `line_count` lines of `per_line` random segments over `sources`
/// sources and the names `names`: columns that rise or stay, runs that repeat a position (which
/// the output skips), generated-only segments, and positions up to `original_lines` down. Line n
/// uses only the first n + 1 sources and names.
std::string random_map_text(std::mt19937& random, int line_count, int per_line, int sources,
                            const std::vector<std::string>& names, int original_lines) {
  const auto below = [&](int bound) {
    return static_cast<uint32_t>(std::uniform_int_distribution<int>(0, bound - 1)(random));
  };
  sourcemap::SourceMap map;
  map.sources.assign(static_cast<std::size_t>(sources), "s");
  map.names = names;
  for (int line = 0; line < line_count; ++line) {
    uint32_t column = 0;
    OriginalLocation position{0, 0, 0, {}};
    for (int i = 0; i < per_line; ++i) {
      column += below(3);
      const uint32_t kind = below(10);
      if (kind == 0) {
        map.mapping_lines.add_mapping(static_cast<uint32_t>(line), Mapping::generated_only(column));
        continue;
      }
      if (kind > 3) {
        position = {below(original_lines), below(40), below(std::min(sources, line + 1)), {}};
        if (!names.empty() && below(3) == 0)
          position.name = below(std::min(static_cast<int>(names.size()), line + 1));
      }
      map.mapping_lines.add_mapping(static_cast<uint32_t>(line),
                                    Mapping::with_original(column, position));
    }
  }
  std::string mappings;
  sourcemap::append_vlq_mappings(map, mappings);
  std::string text = R"({"sources":[)";
  for (int i = 0; i < sources; ++i) text += i == 0 ? R"("s")" : R"(,"s")";
  text += R"(],"names":[)";
  for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "\"" : ",\"") + names[i] + "\"";
  return text + R"(],"mappings":")" + mappings + "\"}";
}

// A root traced in pieces has its output built on the pool when the pool is large enough, by
// groups of pieces that number sources and names apart; it must come out as the output built in
// order. The tree has what makes that order matter: long lines cut into several pieces (where a
// repeated position is skipped across the cut), two leaves of one source with different
// contents (the one used last gives it), ignored and empty sources, and names that are empty or
// shared between maps.
TEST(RemapTree, BuildsTheOutputOnThePoolAsInOrder) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    const auto root = read_ok(random_map_text(random, 3, 16000, 3, {"n", "", "m"}, 60));
    const auto left = read_ok(random_map_text(random, 60, 40, 2, {"m", "k", ""}, 30));
    const auto right = read_ok(random_map_text(random, 50, 40, 4, {"k", "z"}, 30));
    ASSERT_TRUE(root && left && right);
    Tree tree;
    tree.leaves = {Leaf{"a.ts", std::optional<std::string>("first"), {}},
                   Leaf{"a.ts", std::optional<std::string>("second"), {}},
                   Leaf{"", {}, true},
                   Leaf{"b.ts", {}, true},
                   Leaf{"", {}, {}},
                   Leaf{"c.ts", {}, {}},
                   Leaf{"b.ts", std::optional<std::string>("bee"), false}};
    using Kind = Child::Kind;
    tree.maps = {
        {root.get(), {{Kind::Map, 1}, {Kind::Map, 2}, {Kind::Leaf, 5}}},
        {left.get(), {{Kind::Leaf, 0}, {Kind::Leaf, 2}}},
        {right.get(), {{Kind::Leaf, 1}, {Kind::Leaf, 3}, {Kind::Leaf, 4}, {Kind::Leaf, 6}}}};
    auto in_order = trace_tree(tree, OutputBuild::kInOrder);
    auto on_pool = trace_tree(tree, OutputBuild::kOnPool);
    ASSERT_TRUE(in_order.ok() && on_pool.ok());
    const TraceResult& expected = in_order.value();
    const TraceResult& built = on_pool.value();
    EXPECT_EQ(built.sources, expected.sources) << "seed " << seed;
    EXPECT_EQ(built.names, expected.names) << "seed " << seed;
    EXPECT_EQ(built.contents, expected.contents) << "seed " << seed;
    EXPECT_EQ(built.ignore_list, expected.ignore_list) << "seed " << seed;
    EXPECT_TRUE(built.lines.mapping_lines == expected.lines.mapping_lines) << "seed " << seed;
    // Repeats were skipped, and the leaves sharing "a.ts" were both used.
    EXPECT_LT(expected.lines.mapping_lines.entry_count(), 3u * 16000u);
    EXPECT_EQ(std::count(expected.sources.begin(), expected.sources.end(), "a.ts"), 1);
  }
}

TEST(OutputJson, WritesTheKeysInTheResultsOrderWithJsonStringEscapes) {
  OutputTexts texts;
  texts.mappings = std::make_shared<const std::string>("AAAA");
  texts.names = {"q\"uote"};
  texts.sources = {"a\\b.ts", "c.ts"};
  texts.contents = {std::string("line\n\x01"), std::nullopt};
  texts.ignore_list = {1};
  EXPECT_EQ(result_json(texts, true),
            R"({"version":3,"mappings":"AAAA","names":["q\"uote"],"ignoreList":[1],)"
            R"("sources":["a\\b.ts","c.ts"],"sourcesContent":["line\n\u0001",null]})");
  texts.file = "out.js";
  EXPECT_EQ(result_json(texts, false),
            R"({"version":3,"file":"out.js","mappings":"AAAA","names":["q\"uote"],)"
            R"("ignoreList":[1],"sources":["a\\b.ts","c.ts"]})");
}

}  // namespace
}  // namespace zenvora::tree
