// The remapping model on up to four fuzzed map texts split at "|", the first byte choosing how
// the maps hang together: every text either reads or fails with a message, and the traced
// tree's result keeps its indices in range, its lines in column order without redundant
// segments, and writes a JSON document that reads back.
#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "map_invariants.h"
#include "zenvora/formats/map_document.h"
#include "zenvora/sourcemap/vlq_writer.h"
#include "zenvora/tree/output_json.h"
#include "zenvora/tree/trace_tree.h"

namespace {

using zenvora::fuzz::require;
using zenvora::tree::Child;
using zenvora::tree::Leaf;

constexpr std::size_t kMaxTexts = 4;
constexpr std::size_t kMaxSlots = 64;

std::vector<std::string_view> split_texts(std::string_view input) {
  std::vector<std::string_view> texts;
  while (texts.size() + 1 < kMaxTexts) {
    const std::size_t bar = input.find('|');
    if (bar == std::string_view::npos) break;
    texts.push_back(input.substr(0, bar));
    input.remove_prefix(bar + 1);
  }
  texts.push_back(input);
  return texts;
}

/// A leaf as a loader might leave it, picked by `choice`.
Leaf leaf_for(unsigned choice) {
  static constexpr std::string_view kSources[] = {"a.ts", "", "b.ts", "a.ts"};
  Leaf leaf;
  leaf.source = std::string(kSources[choice % 4]);
  if (choice & 4)
    leaf.content.emplace(choice & 8 ? std::optional<std::string>("text") : std::nullopt);
  if (choice & 16) leaf.ignore = (choice & 32) != 0;
  return leaf;
}

// Results with more generated lines than this are not written out line by line to compare.
constexpr uint32_t kMaxDenseLines = 1 << 16;
// Results with more generated lines than this are checked in their stored form only. A short
// index map may place a section hundreds of millions of lines down, and its text, one ';' a
// line, then its JSON and the parse of that would pass the fuzzer's memory limit and tell
// nothing that a shorter run of empty lines does not.
constexpr uint32_t kMaxWrittenLines = 1 << 24;

void check_result(zenvora::tree::TraceResult& result) {
  require(result.contents.size() == result.sources.size(), "one content slot per source");
  std::vector<bool> ignored(result.sources.size());
  for (uint32_t index : result.ignore_list) {
    require(index < result.sources.size(), "ignore list index outside the sources");
    require(!ignored[index], "ignore list holds an index twice");
    ignored[index] = true;
  }
  const auto& lines = result.lines.mapping_lines;
  for (std::size_t line_index = 0; line_index < lines.size(); ++line_index) {
    const auto entries = lines.entries(line_index);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& entry = entries[i];
      if (entry.has_original()) {
        require(entry.source() < result.sources.size(), "source index outside the sources");
        require(!entry.has_name() || entry.name() < result.names.size(), "name outside the names");
      }
      if (i == 0) {
        require(entry.has_original(), "a line starts with a segment without source");
        continue;
      }
      const auto& before = entries[i - 1];
      require(before.generated_column <= entry.generated_column, "line out of column order");
      require(before.has_original() || entry.has_original(),
              "two segments without source in a row");
      if (before.has_original() && entry.has_original()) {
        require(!(before.original() == entry.original()), "a redundant segment was kept");
      }
    }
  }
  if (!lines.empty() && result.line_runs.line_of(lines.size() - 1) >= kMaxWrittenLines) return;
  const std::string mappings = zenvora::tree::mappings_text(result);
  // The text with the empty lines between runs written out must be what writing every line
  // one by one gives.
  if (!lines.empty() && result.line_runs.line_of(lines.size() - 1) < kMaxDenseLines) {
    zenvora::sourcemap::SourceMap dense;
    for (std::size_t line_index = 0; line_index < lines.size(); ++line_index) {
      for (const auto& entry : lines.entries(line_index)) {
        dense.mapping_lines.add_mapping(result.line_runs.line_of(line_index), entry);
      }
    }
    std::string expected;
    zenvora::sourcemap::append_vlq_mappings(dense, expected);
    // Trailing lines that only the stored form has are empty and write as ';'.
    require(mappings.starts_with(expected) &&
                mappings.find_first_not_of(';', expected.size()) == std::string::npos,
            "the mappings text differs from the one written line by line");
  }
  const std::string json =
      zenvora::tree::result_json(zenvora::tree::own_texts(result, mappings), true);
  simdjson::dom::parser parser;
  simdjson::dom::element document;
  require(parser.parse(json).get(document) == simdjson::SUCCESS, "the document is not JSON");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned shape = data[0];
  const auto texts =
      split_texts(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  std::vector<std::unique_ptr<zenvora::formats::MapDocument>> documents;
  for (std::string_view text : texts) {
    auto read = zenvora::formats::MapDocument::read(text);
    if (!read) {
      require(read.error().is_out_of_memory() || !read.error().reason().empty(),
              "a failed read without a message");
      continue;
    }
    documents.push_back(std::move(read).value());
  }
  if (documents.empty()) return 0;

  zenvora::tree::Tree tree;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    zenvora::tree::TreeMap map{documents[i].get(), {}};
    const std::size_t slots =
        std::min<std::size_t>(kMaxSlots, std::max<std::size_t>(1, documents[i]->source_count()));
    for (std::size_t slot = 0; slot < slots; ++slot) {
      const unsigned choice = shape * 31 + static_cast<unsigned>(i * 7 + slot * 3);
      if (choice % 3 == 0 && i + 1 < documents.size()) {
        map.children.push_back(
            {Child::Kind::Map, static_cast<uint32_t>(i + 1 + choice % (documents.size() - i - 1))});
        continue;
      }
      map.children.push_back({Child::Kind::Leaf, static_cast<uint32_t>(tree.leaves.size())});
      tree.leaves.push_back(leaf_for(choice / 3));
    }
    tree.maps.push_back(std::move(map));
  }
  auto result = zenvora::tree::trace_tree(tree);
  if (!result) {
    const auto& error = result.error();
    require(error.is_out_of_memory() || (error.map_index && *error.map_index < tree.maps.size()),
            "a failure names no map or a map outside the tree");
    require(!error.reason().empty(), "a failure without a message");
    return 0;
  }
  check_result(result.value());
  return 0;
}
