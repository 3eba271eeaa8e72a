// The two record readers must agree: whatever the fast reader accepts, read in place with
// garbage in the padding or from a copy, the exact reader reads to the same record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "exact_record_reader.h"
#include "fast_record_reader.h"
#include "map_invariants.h"
#include "zenvora/formats/vlq_map.h"

namespace {

bool same_record(const zenvora::formats::VlqMap& a, const zenvora::formats::VlqMap& b) {
  return a.mappings == b.mappings && a.sources == b.sources &&
         a.sources_content == b.sources_content && a.names == b.names &&
         a.line_offset == b.line_offset && a.column_offset == b.column_offset;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace zenvora::formats;
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  const auto exact = read_record_exact(json);

  // Bytes after the text that would change its meaning if the reader looked at them.
  std::vector<char> padded(size + kJsonPadding, '"');
  std::memcpy(padded.data(), data, size);
  const auto fast = read_record_fast(padded.data(), size, padded.size());
  if (fast) {
    zenvora::fuzz::require(exact.ok(), "fast reader accepts a text the exact reader refuses");
    zenvora::fuzz::require(same_record(*fast, exact.value()), "readers give different records");
  }
  const auto copied = from_json(json);
  zenvora::fuzz::require(copied.ok() == exact.ok(), "from_json and the exact reader disagree");
  if (copied.ok()) {
    zenvora::fuzz::require(same_record(copied.value(), exact.value()), "from_json differs");
  } else {
    zenvora::fuzz::require(copied.error().message == exact.error().message &&
                               copied.error().line == exact.error().line &&
                               copied.error().column == exact.error().column,
                           "from_json reports another fault");
  }
  return 0;
}
