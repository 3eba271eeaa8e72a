#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "zenvora/sourcemap/encoded_map.h"

namespace zenvora::sourcemap {

/// Shows an EncodedMap's texts in test failures instead of its bytes.
inline void PrintTo(const EncodedMap& map, std::ostream* out) {
  auto print_list = [out](const char* key, const std::vector<std::string>& list) {
    *out << ' ' << key << '[';
    for (const std::string& text : list) *out << '"' << text << "\",";
    *out << ']';
  };
  *out << "mappings \"" << map.mappings << '"';
  print_list("names", map.names);
  print_list("sources", map.sources);
  print_list("sources_content", map.sources_content);
}

}  // namespace zenvora::sourcemap
