#include "read_records.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "zenvora/binding/utf16_text.h"
#include "zenvora/core/thread_pool.h"

namespace zenvora::binding {
namespace {

using ReadOutcome = Result<VlqMap, VlqMapReadFault>;

NodeApiError parse_error(std::size_t index, const VlqMapReadFault& fault) {
  std::string reason = "Failed to parse source map at index `";
  reason.append(std::to_string(index)).append("`: ").append(fault.describe());
  return NodeApiError(napi_invalid_arg, std::move(reason));
}

// The UTF-8 form of `text` in a buffer with the reader's padding after it, so that it is read in
// place. The buffer is sized for the worst case and not cleared: only the bytes written and the
// padding are touched, so the untouched rest costs no memory.
ReadOutcome convert_and_read(Utf16Text& text) {
  const std::u16string_view units(text.units.get(), text.length);
  const std::size_t capacity = utf8_capacity_for_utf16(units.size()) + kJsonPadding;
  const auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
  const std::size_t length = utf16_to_utf8(units, bytes.get());
  text.units.reset();
  std::fill(bytes.get() + length, bytes.get() + length + kJsonPadding, '\0');
  return from_json_padded(bytes.get(), length, capacity);
}

}  // namespace

Result<std::vector<VlqMap>, NodeApiError> read_records(std::vector<Utf16Text>& texts) {
  std::vector<std::optional<ReadOutcome>> outcomes(texts.size());
  core::parallel_for_index(texts.size(), [&](std::size_t index) {
    outcomes[index].emplace(convert_and_read(texts[index]));
  });

  // Scanning in index order reports the lowest failing index, whatever the scheduling was.
  std::vector<VlqMap> records;
  records.reserve(texts.size());
  for (std::size_t index = 0; index < outcomes.size(); ++index) {
    ReadOutcome& outcome = *outcomes[index];
    if (!outcome) return parse_error(index, outcome.error());
    records.push_back(std::move(outcome).value());
  }
  return records;
}

}  // namespace zenvora::binding
