#include "read_records.h"

#include <optional>
#include <string>
#include <utility>

#include "zenvora/core/thread_pool.h"

namespace zenvora::binding {
namespace {

using ReadOutcome = Result<VlqMap, VlqMapReadFault>;

NodeApiError parse_error(std::size_t index, const VlqMapReadFault& fault) {
  std::string reason = "Failed to parse source map at index `";
  reason.append(std::to_string(index)).append("`: ").append(fault.describe());
  return NodeApiError(napi_invalid_arg, std::move(reason));
}

}  // namespace

Result<std::vector<VlqMap>, NodeApiError> read_records(const std::vector<PaddedText>& texts) {
  std::vector<std::optional<ReadOutcome>> outcomes(texts.size());
  core::parallel_for_index(texts.size(), [&](std::size_t index) {
    const PaddedText& text = texts[index];
    outcomes[index].emplace(from_json_padded(text.bytes.get(), text.length, text.capacity));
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
