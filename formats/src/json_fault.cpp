/*
 * Pairs a message with a byte offset, and later derives the line and column by scanning the text
 * before that offset.
 */
#include "json_fault.h"

#include <algorithm>

namespace zenvora::formats {

JsonFault fault_at(std::string_view message, std::size_t offset) {
  return JsonFault{std::string(message), offset};
}

VlqMapReadFault locate(JsonFault fault, std::string_view text) {
  const std::string_view before = text.substr(0, std::min(fault.offset, text.size()));
  const std::size_t line_start =
      before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  const auto newlines = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  return VlqMapReadFault{std::move(fault.message), newlines + 1, fault.offset - line_start + 1};
}

}  // namespace zenvora::formats
