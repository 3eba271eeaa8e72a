// Reads arbitrary mappings text; the first byte picks the table sizes and offsets.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_map_input.h"
#include "map_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto shape = zenvora::fuzz::shape_from_byte(data[0]);
  const std::string_view mappings(reinterpret_cast<const char*>(data + 1), size - 1);
  zenvora::sourcemap::SourceMap map;
  // Success and failure alike must leave a map whose indices stay inside its tables.
  (void)zenvora::fuzz::read_fuzzed_map(map, mappings, shape);
  zenvora::fuzz::check_map_invariants(map);
  return 0;
}
