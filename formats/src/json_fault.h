#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "zenvora/formats/vlq_map.h"

namespace zenvora::formats {

/// A read fault while its position is still a byte offset into the text.
struct JsonFault {
  std::string message;
  std::size_t offset = 0;
};

/// A fault with the fixed text `message` at byte `offset`.
JsonFault fault_at(std::string_view message, std::size_t offset);

/// The fault with its offset turned into the 1-based line and byte column within `text`.
VlqMapReadFault locate(JsonFault fault, std::string_view text);

}  // namespace zenvora::formats
