// Any mappings text that reads without error, written and read again, gives the same lines:
// each line's entries stable-sorted by column, because the writer emits them in that order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_map_input.h"
#include "map_invariants.h"
#include "zenvora/sourcemap/vlq_writer.h"

using zenvora::sourcemap::Mapping;
using zenvora::sourcemap::SourceMap;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  auto shape = zenvora::fuzz::shape_from_byte(data[0]);
  SourceMap original;
  if (!zenvora::fuzz::read_fuzzed_map(original, {reinterpret_cast<const char*>(data + 1), size - 1},
                                      shape))
    return 0;
  std::vector<std::vector<Mapping>> expected;
  for (std::size_t line = 0; line < original.mapping_lines.size(); ++line) {
    const auto entries = original.mapping_lines.entries(line);
    expected.emplace_back(entries.begin(), entries.end());
    std::stable_sort(
        expected.back().begin(), expected.back().end(),
        [](const Mapping& a, const Mapping& b) { return a.generated_column < b.generated_column; });
  }

  const auto encoded = zenvora::sourcemap::write_vlq(original);
  // The written columns are absolute, so the text is read back without offsets.
  shape.line_offset = 0;
  shape.column_offset = 0;
  SourceMap reread;
  zenvora::fuzz::require(zenvora::fuzz::read_fuzzed_map(reread, encoded.mappings, shape).ok(),
                         "written mappings do not read back");
  zenvora::fuzz::check_map_invariants(reread);
  zenvora::fuzz::require(reread.mapping_lines.size() == expected.size(), "line count differs");
  for (std::size_t i = 0; i < expected.size(); ++i) {
    zenvora::fuzz::require(std::ranges::equal(reread.mapping_lines.entries(i), expected[i]),
                           "line entries differ");
  }
  zenvora::fuzz::require(zenvora::sourcemap::write_vlq(reread).mappings == encoded.mappings,
                         "second write differs from the first");
  return 0;
}
