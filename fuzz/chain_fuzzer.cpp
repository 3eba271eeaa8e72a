// Composes up to eight maps read from fuzzed texts split at "|", each led by a byte that picks
// its sources and contents from paths that meet under the path rules, sometimes only after a
// few links: compose_chain must give what extends gives link by link, map for map.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "map_invariants.h"
#include "zenvora/sourcemap/compose.h"
#include "zenvora/sourcemap/vlq_reader.h"

namespace {

using zenvora::sourcemap::SourceMap;

constexpr std::string_view kPaths[] = {"a.js",
                                       "./a.js",
                                       "file://a.js",
                                       "file://file://a.js",
                                       "/a.js",
                                       "b.js",
                                       "",
                                       "FILE://file://file://b.js"};
constexpr std::string_view kContents[] = {"A", "", "B"};
constexpr std::string_view kNames[] = {"x", "y", "x"};

/// Reads `text` after its header byte: bits 0-2 and 3-5 pick two paths, bit 6 adds a third,
/// bit 7 leaves the contents out.
bool read_link(SourceMap& map, std::string_view text) {
  if (text.empty()) return false;
  const auto header = static_cast<uint8_t>(text[0]);
  std::vector<std::string_view> sources = {kPaths[header & 7u], kPaths[(header >> 3) & 7u]};
  if ((header & 64u) != 0) sources.push_back(kPaths[(header + 3u) & 7u]);
  std::vector<std::string_view> contents;
  if ((header & 128u) == 0) contents.assign(kContents, kContents + (header % 3));
  std::vector<std::string_view> names(kNames, kNames + (header % 4 == 0 ? 0 : 3));
  return zenvora::sourcemap::add_vlq_map(map, text.substr(1), std::move(sources),
                                         std::move(contents), std::move(names), 0, 0)
      .ok();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<SourceMap> chain;
  while (chain.size() < 8) {
    const std::size_t split = rest.find('|');
    if (!read_link(chain.emplace_back(), rest.substr(0, split))) return 0;
    if (split == std::string_view::npos) break;
    rest.remove_prefix(split + 1);
  }
  if (chain.size() < 2) return 0;

  std::vector<SourceMap> expected = chain;
  for (std::size_t index = expected.size() - 1; index-- > 0;) {
    zenvora::fuzz::require(zenvora::sourcemap::extends(expected[index], expected[index + 1]).ok(),
                           "extends failed on reader-built maps");
  }
  std::vector<SourceMap*> links;
  for (SourceMap& map : chain) links.push_back(&map);
  zenvora::fuzz::require(zenvora::sourcemap::compose_chain(links, [](std::size_t) {}).ok(),
                         "compose_chain failed on reader-built maps");
  zenvora::fuzz::require(zenvora::fuzz::same_map(chain[0], expected[0]),
                         "compose_chain differs from extends");
  zenvora::fuzz::check_map_invariants(chain[0]);
  return 0;
}
