#pragma once

#include <string>
#include <vector>

namespace zenvora::sourcemap {

/// The mappings text of a map with copies of its tables, ready to be written as a document.
struct EncodedMap {
  friend bool operator==(const EncodedMap&, const EncodedMap&) = default;

  std::string mappings;
  std::vector<std::string> names;
  std::vector<std::string> sources;
  std::vector<std::string> sources_content;
};

}  // namespace zenvora::sourcemap
