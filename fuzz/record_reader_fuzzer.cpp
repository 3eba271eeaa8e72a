// Reads arbitrary text as an input map record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "map_invariants.h"
#include "zenvora/chain/record_views.h"
#include "zenvora/formats/vlq_map.h"
#include "zenvora/parallel/vlq_map_view.h"

// Feeds the bytes to from_json and checks whichever outcome comes back. A refusal has to carry a
// message and a 1-based position, and its describe() is run just to exercise it; an accepted
// record is turned into a view that must match it in mappings and list sizes and carry no offsets.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  auto record = zenvora::formats::from_json(json);
  if (!record) {
    const auto& fault = record.error();
    zenvora::fuzz::require(!fault.message.empty(), "fault without a message");
    zenvora::fuzz::require(fault.line >= 1 && fault.column >= 1, "fault position not 1-based");
    (void)fault.describe();
    return 0;
  }
  const auto view = zenvora::chain::to_view(record.value());
  const auto& map = record.value();
  zenvora::fuzz::require(view.mappings == map.mappings, "view mappings differ");
  // A list absent from the record counts as 0 entries, so its view must be empty.
  zenvora::fuzz::require(view.sources.size() == (map.sources ? map.sources->size() : 0),
                         "view sources differ");
  zenvora::fuzz::require(view.names.size() == (map.names ? map.names->size() : 0),
                         "view names differ");
  zenvora::fuzz::require(!view.line_offset && !view.column_offset, "view carries offsets");
  return 0;
}
