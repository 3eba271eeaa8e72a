#include "zenvora/binding/vlq_map.h"

#include "exact_record_reader.h"
#include "fast_record_reader.h"

namespace zenvora::binding {

// simdjson accepts every well-formed record quickly; anything it declines, malformed or not, is
// read again by the exact reader, which alone decides faults and their positions.
Result<VlqMap, VlqMapReadFault> from_json_padded(const char* data, std::size_t length,
                                                 std::size_t capacity) {
  if (std::optional<VlqMap> record = record::read_record_fast(data, length, capacity)) {
    return std::move(*record);
  }
  return record::read_record_exact(std::string_view(data, length));
}

Result<VlqMap, VlqMapReadFault> from_json(std::string_view json) {
  // An empty view may have no address; the fast reader copies from it.
  const char* data = json.data() != nullptr ? json.data() : "";
  return from_json_padded(data, json.size(), json.size());
}

}  // namespace zenvora::binding
