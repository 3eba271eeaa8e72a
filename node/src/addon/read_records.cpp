/*
 * Reads a batch of UTF-16 texts into records in two phases. The pool first converts and reads
 * them, with each index touching its own text and its own outcome slot, so the slots need no lock.
 * One thread then walks the slots in order, moving records out until it has them all or meets a
 * fault, which becomes the error for the whole batch.
 */
#include "read_records.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

ReadOutcome convert_and_read(Utf16Text& text) {
  const PaddedUtf8 utf8 =
      to_padded_utf8(std::u16string_view(text.units.get(), text.length), kJsonPadding);
  // The read needs just the UTF-8 copy, so the UTF-16 units are freed first and do not add to the
  // memory in use while the record is built.
  text.units.reset();
  return from_json_padded(utf8.bytes.get(), utf8.length, utf8.capacity);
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
