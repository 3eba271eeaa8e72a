#include "zenvora/sourcemap/json_piece_writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "zenvora/sourcemap/json_writer.h"

namespace zenvora::sourcemap {
namespace {

// Every piece goes into a buffer of exactly its measured size, so that a piece writing past its
// room (into its neighbour's, when they share one text) is caught by the sanitizers.
std::string written_in_pieces(const EncodedMap& encoded, std::size_t pieces) {
  const JsonPieceWriter writer(encoded, pieces);
  std::string document;
  for (std::size_t i = 0; i < writer.piece_count(); ++i) {
    const std::size_t size = writer.measure(i);
    const auto room = std::make_unique<char[]>(size);
    writer.write(i, room.get());
    document.append(room.get(), size);
  }
  return document;
}

// Runs of what a document's texts hold: plain text long enough for the wide scan, every byte
// that is escaped, and characters of two, three and four bytes, so that cuts fall inside escapes'
// neighbourhoods and inside multi-byte characters.
std::string random_text(std::mt19937& random, std::size_t runs) {
  static const std::vector<std::string> kRuns = [] {
    std::vector<std::string> kinds = {
        "function f() { return 1; }", "a",  "/", "\x7f", "\xc3\xa9", "\xe2\x82\xac",
        "\xf0\x9f\x98\x80",           "\"", "\\"};
    for (int byte = 0; byte < 0x20; ++byte) kinds.emplace_back(1, static_cast<char>(byte));
    return kinds;
  }();
  std::string text;
  for (std::size_t i = 0; i < runs; ++i) text += kRuns[random() % kRuns.size()];
  return text;
}

std::vector<std::string> random_texts(std::mt19937& random, std::size_t count, std::size_t runs) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) texts.push_back(random_text(random, random() % runs));
  return texts;
}

TEST(JsonPieceWriter, GivesToJsonsDocumentForEveryCut) {
  const EncodedMap fixed[] = {
      {},
      {"AAAA", {}, {"a.js"}, {"x"}},
      {"", {"\""}, {}, {"", "\\\n\x01\xe2\x82\xac"}},
  };
  std::mt19937 random(11);
  std::vector<EncodedMap> maps(std::begin(fixed), std::end(fixed));
  for (int round = 0; round < 20; ++round) {
    maps.push_back(EncodedMap{"AAAA,CAAC;;EAAE", random_texts(random, random() % 4, 6),
                              random_texts(random, random() % 4, 4),
                              random_texts(random, random() % 4, 12)});
  }
  for (std::size_t m = 0; m < maps.size(); ++m) {
    SCOPED_TRACE(m);
    const std::string expected = to_json(maps[m]);
    // More pieces than bytes puts a cut at every byte and leaves some pieces empty.
    for (std::size_t pieces = 1; pieces <= expected.size() + 2; ++pieces) {
      ASSERT_EQ(written_in_pieces(maps[m], pieces), expected) << pieces << " pieces";
    }
  }
}

TEST(JsonPieceWriter, GivesToJsonsDocumentForLongContents) {
  std::mt19937 random(7);
  const EncodedMap encoded{std::string(5000, 'A'), random_texts(random, 300, 3),
                           random_texts(random, 40, 3), random_texts(random, 40, 2000)};
  const std::string expected = to_json(encoded);
  for (const std::size_t pieces : {2U, 3U, 7U, 16U, 61U, 1000U}) {
    EXPECT_EQ(written_in_pieces(encoded, pieces), expected) << pieces << " pieces";
  }
}

}  // namespace
}  // namespace zenvora::sourcemap
