#include "zenvora/formats/vlq_map.h"

#include <algorithm>
#include <string>
#include <utility>

#include "exact_record_reader.h"
#include "fast_record_reader.h"

namespace zenvora::formats {

ReadFault ReadFault::at(std::string_view message, std::size_t offset) {
  return ReadFault{std::string(message), offset};
}

ReadFault ReadFault::located(std::string_view text) && {
  const std::string_view before = text.substr(0, std::min(offset, text.size()));
  const std::size_t line_start =
      before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
  column = offset - line_start + 1;
  return std::move(*this);
}

std::string ReadFault::describe() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// simdjson accepts every well-formed record quickly; anything it declines, malformed or not, is
// read again by the exact reader, which alone decides faults and their positions.
Result<VlqMap, ReadFault> from_json_padded(const char* data, std::size_t length,
                                           std::size_t capacity) {
  // An empty text may come without an address; the exact reader faults it without reading.
  if (length == 0) return read_record_exact({});
  if (std::optional<VlqMap> record = read_record_fast(data, length, capacity)) {
    return std::move(*record);
  }
  return read_record_exact(std::string_view(data, length));
}

Result<VlqMap, ReadFault> from_json(std::string_view json) {
  return from_json_padded(json.data(), json.size(), json.size());
}

}  // namespace zenvora::formats
