// Composes two maps read from fuzzed texts, split at the first "|": extends never fails on maps
// the reader built, and the composed map's indices stay inside its tables.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_map_input.h"
#include "map_invariants.h"
#include "zenvora/sourcemap/compose.h"
#include "zenvora/sourcemap/vlq_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto map_shape = zenvora::fuzz::shape_from_byte(data[0]);
  const auto previous_shape = zenvora::fuzz::shape_from_byte(data[1]);
  const std::string_view texts(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::size_t split = texts.find('|');
  if (split == std::string_view::npos) return 0;

  zenvora::sourcemap::SourceMap map;
  zenvora::sourcemap::SourceMap previous;
  if (!zenvora::fuzz::read_fuzzed_map(map, texts.substr(0, split), map_shape)) return 0;
  if (!zenvora::fuzz::read_fuzzed_map(previous, texts.substr(split + 1), previous_shape)) return 0;
  zenvora::fuzz::require(zenvora::sourcemap::extends(map, previous).ok(),
                         "extends failed on reader-built maps");
  zenvora::fuzz::check_map_invariants(map);
  zenvora::fuzz::check_map_invariants(previous);
  (void)zenvora::sourcemap::write_vlq(map);
  return 0;
}
