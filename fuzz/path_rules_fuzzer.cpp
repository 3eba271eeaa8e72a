// Stores a fuzzed source path under a fuzzed project root (the input before the first line feed).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "map_invariants.h"
#include "zenvora/sourcemap/path_rules.h"
#include "zenvora/sourcemap/source_map.h"

namespace {

/// A path built from components: no backslash, no empty and no "." component.
bool is_clean_component_path(std::string_view path) {
  if (path.empty()) return true;
  if (path.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, end - start);
    if (component.empty() || component == ".") return false;
    if (end == path.size()) return true;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string_view root = split == std::string_view::npos ? "" : input.substr(0, split);
  const std::string_view source = split == std::string_view::npos ? input : input.substr(split + 1);

  zenvora::sourcemap::SourceMap map{std::string(root)};
  const uint32_t index = map.add_source(source);
  zenvora::fuzz::require(index == 0 && map.sources.size() == 1, "first source not at index 0");
  const std::string& stored = map.sources[0];
  zenvora::fuzz::require(stored == zenvora::sourcemap::normalize_source_path(root, source),
                         "stored path differs from the path rules");
  zenvora::fuzz::require(map.add_source(source) == 0, "same source stored twice");

  // A stored path without a colon was joined from components (only the scheme rule keeps a text
  // as given): it has no empty or "." component, and storing it again changes nothing.
  if (stored.find(':') == std::string::npos) {
    zenvora::fuzz::require(is_clean_component_path(stored), "stored path has unclean components");
    zenvora::fuzz::require(zenvora::sourcemap::normalize_source_path("", stored) == stored,
                           "clean path not stable under the rules");
    zenvora::fuzz::require(map.add_source(stored) == 0, "stored path stored anew");
  }
  return 0;
}
