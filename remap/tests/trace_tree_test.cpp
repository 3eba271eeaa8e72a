/*
 * Checks the path from a map document to a remapped result and its JSON text. Documents are parsed
 * from literals, then either decoded into one flattened map or linked into a Tree, whose maps
 * point for each source at another map or at a leaf. remap_tree follows those links, and its
 * failures carry the index of the map at fault. The tree is given plain pointers, so the documents
 * must outlive it. The last test covers the JSON writer by itself, from texts filled in by hand.
 */
#include "zenvora/remap/trace_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "zenvora/remap/decoded_map.h"
#include "zenvora/remap/map_document.h"
#include "zenvora/remap/output_json.h"

namespace zenvora::remap {
namespace {

using sourcemap::Mapping;
using sourcemap::OriginalLocation;

// A failed read is recorded with EXPECT and gives null, since gtest's ASSERT macros can't be used
// in a function that returns a value. Check for null before dereferencing.
std::unique_ptr<MapDocument> read_ok(std::string_view text) {
  auto read = MapDocument::read(text);
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().message);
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
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  const auto& lines = decoded.value().segments.mapping_lines;
  ASSERT_EQ(lines.size(), 3u);
  // Copies the entries out because std::span has no equality operator, while vectors can be
  // compared and printed.
  const auto line = [&lines](std::size_t index) {
    const std::span<const Mapping> entries = lines.entries(index);
    return std::vector<Mapping>(entries.begin(), entries.end());
  };
  EXPECT_EQ(line(0), (std::vector<Mapping>{at(0, 0, 0, 0), at(2, 0, 0, 2)}));
  EXPECT_EQ(line(1), (std::vector<Mapping>{at(0, 0, 1, 2), at(4, 2, 0, 0)}));
  EXPECT_EQ(line(2), (std::vector<Mapping>{at(0, 2, 0, 0)}));
  EXPECT_EQ(decoded.value().ignored, (std::vector<bool>{false, false, true}));
}

TEST(RemapTree, NamesTheMapAtFault) {
  const auto root = read_ok(R"({"sources":["a"],"mappings":"AAAA"})");
  const auto child = read_ok(R"({"sources":["x"],"mappings":"ACAA"})");
  ASSERT_NE(child, nullptr);

  // The only map names itself as its child. This is refused, with the error on map 0, the map that
  // holds the link.
  Tree upward;
  upward.maps = {{root.get(), {{Child::Kind::Map, 0}}}};
  auto refused = remap_tree(upward);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().map_index, 0u);

  // The child's segment names source 1, which it does not have.
  Tree tree;
  tree.leaves = {Leaf{"x.ts", {}, {}}};
  // Map 0 sends its source to map 1, which sends its own to leaf 0. The links are valid, so the
  // failure can come only from the child's mappings.
  tree.maps = {{root.get(), {{Child::Kind::Map, 1}}}, {child.get(), {{Child::Kind::Leaf, 0}}}};
  auto failed = remap_tree(tree);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().map_index, 1u);
  EXPECT_NE(failed.error().message.find("past the end of sources"), std::string::npos);
}

TEST(RemapTree, LeafDefaultsComeFromTheImporterAndTheLoaderOverridesThem) {
  const auto root =
      read_ok(R"({"sources":["a","b"],"sourcesContent":["A","B"],"ignoreList":[0],"names":["n"],)"
              R"("mappings":"AAAAA,CCAA,CAAA"})");
  Tree tree;
  // The first leaf sets neither content nor ignore flag, so it takes "A" and the ignored state
  // from the root's lists. The second sets both, which replaces "B" and marks it ignored although
  // the root lists only index 0.
  tree.leaves = {Leaf{"a.ts", {}, {}}, Leaf{"b.ts", std::optional<std::string>("loaded"), true}};
  tree.maps = {{root.get(), {{Child::Kind::Leaf, 0}, {Child::Kind::Leaf, 1}}}};
  auto result = remap_tree(tree);
  ASSERT_TRUE(result.ok()) << result.error().message;
  const RemapResult& remapped = result.value();
  EXPECT_EQ(remapped.sources, (std::vector<std::string_view>{"a.ts", "b.ts"}));
  EXPECT_EQ(remapped.contents,
            (std::vector<std::optional<std::string_view>>{"A", std::string_view("loaded")}));
  EXPECT_EQ(remapped.ignore_list, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(remapped.names, (std::vector<std::string_view>{"n"}));
  // The third segment repeats the second's position and is skipped.
  ASSERT_EQ(remapped.lines.mapping_lines.size(), 1u);
  EXPECT_EQ(remapped.lines.mapping_lines.entries(0).size(), 2u);
}

// The flag decides whether sourcesContent is written. When it is, a source without content becomes
// null, which keeps the list in step with the sources. The file key appears only once it is set,
// right after the version.
TEST(OutputJson, WritesTheKeysInTheResultsOrderWithJsonStringEscapes) {
  OutputTexts texts;
  texts.mappings = std::make_shared<const std::string>("AAAA");
  texts.names = {"q\"uote"};
  texts.sources = {"a\\b.ts", "c.ts"};
  texts.contents = {std::string("line\n\x01"), std::nullopt};
  texts.ignore_list = {1};
  EXPECT_EQ(to_json(texts, true),
            R"({"version":3,"mappings":"AAAA","names":["q\"uote"],"ignoreList":[1],)"
            R"("sources":["a\\b.ts","c.ts"],"sourcesContent":["line\n\u0001",null]})");
  texts.file = "out.js";
  EXPECT_EQ(to_json(texts, false),
            R"({"version":3,"file":"out.js","mappings":"AAAA","names":["q\"uote"],)"
            R"("ignoreList":[1],"sources":["a\\b.ts","c.ts"]})");
}

}  // namespace
}  // namespace zenvora::remap
