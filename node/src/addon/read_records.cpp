#include "read_records.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utf16_text.h"
#include "zenvora/core/out_of_memory.h"
#include "zenvora/core/thread_pool.h"

namespace zenvora::binding {
namespace {

using ReadOutcome = Result<record::VlqMap, record::VlqMapReadFault>;

NodeApiError parse_error(std::size_t index, const record::VlqMapReadFault& fault) {
  std::string reason = "Failed to parse source map at index `";
  reason.append(std::to_string(index)).append("`: ").append(fault.describe());
  return NodeApiError(napi_invalid_arg, std::move(reason));
}

// Long texts are converted in pieces of this many units on the pool: one text is often most of
// a call's input (a bundle's map with the contents of its sources), and converting it on one
// thread would hold up the read stage.
constexpr std::size_t kPieceUnits = std::size_t{1} << 20;

/// A UTF-8 text followed by the reader's padding, so that it is read in place.
struct PaddedUtf8 {
  std::unique_ptr<char[]> bytes;
  std::size_t length = 0;
  std::size_t capacity = 0;
};

// Measures every piece, then writes each at its offset; the text ends at its first U+0000, so
// the pieces after the one that holds it are left out.
PaddedUtf8 to_padded_utf8(std::u16string_view units) {
  const std::vector<std::size_t> cuts = conversion_cuts(units, kPieceUnits);
  const auto piece = [&](std::size_t i) { return units.substr(cuts[i], cuts[i + 1] - cuts[i]); };
  std::vector<Utf8Measure> measures(cuts.size() - 1);
  core::parallel_for_index(measures.size(),
                           [&](std::size_t i) { measures[i] = measure_utf8(piece(i)); });
  std::vector<std::size_t> offsets;
  PaddedUtf8 text;
  for (const Utf8Measure& measure : measures) {
    offsets.push_back(text.length);
    text.length += measure.bytes;
    if (measure.ended_at_nul) break;
  }
  text.capacity = text.length + record::kJsonPadding;
  text.bytes = std::make_unique_for_overwrite<char[]>(text.capacity);
  core::parallel_for_index(offsets.size(), [&](std::size_t i) {
    utf16_to_utf8(piece(i), text.bytes.get() + offsets[i]);
  });
  std::fill(text.bytes.get() + text.length, text.bytes.get() + text.capacity, '\0');
  return text;
}

ReadOutcome convert_and_read(Utf16Text& text) {
  const PaddedUtf8 utf8 = to_padded_utf8(std::u16string_view(text.units.get(), text.length));
  text.units.reset();
  return record::from_json_padded(utf8.bytes.get(), utf8.length, utf8.capacity);
}

}  // namespace

Result<std::vector<record::VlqMap>, NodeApiError> read_records(std::vector<Utf16Text>& texts) {
  // A text that runs out of memory leaves its slot empty; what it had made is released by then.
  std::vector<std::optional<ReadOutcome>> outcomes(texts.size());
  core::parallel_for_index(texts.size(), [&](std::size_t index) {
    core::on_out_of_memory([&] { outcomes[index].emplace(convert_and_read(texts[index])); }, [] {});
  });

  // Scanning in index order reports the lowest failing index, whatever the scheduling was.
  std::vector<record::VlqMap> records;
  records.reserve(texts.size());
  for (std::size_t index = 0; index < outcomes.size(); ++index) {
    if (!outcomes[index]) return to_node_api_error(core::BindingError::out_of_memory());
    ReadOutcome& outcome = *outcomes[index];
    if (!outcome) return parse_error(index, outcome.error());
    records.push_back(std::move(outcome).value());
  }
  return records;
}

}  // namespace zenvora::binding
