#include "fast_record_reader.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "parser_shelf.h"
#include "record_fields.h"

namespace zenvora::formats {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Texts up to this size share a parser's buffers; a parser grown past it by a larger one is let
// go, so that no kept parser holds memory sized to the largest text ever read. The buffers take
// about twice the text's size, and a fresh parser has them faulted in page by page as it reads,
// which on a large text costs as much as the parse. The kept parsers' capacities are bounded in
// all too, so that a few large ones are kept beside the small ones of every thread.
constexpr std::size_t kLargestKeptCapacity = std::size_t{16} << 20;
constexpr std::size_t kKeptCapacity = std::size_t{32} << 20;

simdjson::dom::parser fresh_parser() {
  simdjson::dom::parser fresh;
  // Should this fail, the depth check of read_with declines every text.
  [[maybe_unused]] const simdjson::error_code allocated =
      fresh.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, kMaxNestingDepth);
  return fresh;
}

// About one parser per thread: records are read in parallel on pool threads, and a parser keeps
// its buffers between texts. simdjson counts an object's keys as one level more than our rule,
// so its limit turns away a few texts that we accept; those are read by the exact reader instead.
ParserShelf& record_parsers() {
  // Never destroyed: pool threads may still hand parsers back while the process exits.
  static auto* shelf = new ParserShelf(std::max(4U, std::thread::hardware_concurrency() + 1),
                                       kLargestKeptCapacity, kKeptCapacity);
  return *shelf;
}

bool read_into(element value, std::string& out) {
  std::string_view text;
  if (value.get(text) != simdjson::SUCCESS) return false;
  out.assign(text);
  return true;
}

template <class Element>
bool read_into(element value, std::optional<std::vector<Element>>& out) {
  constexpr bool kNullElements = !std::is_same_v<Element, std::string>;
  if (value.is_null()) return true;
  simdjson::dom::array array;
  if (value.get(array) != simdjson::SUCCESS) return false;
  std::vector<Element> list;
  list.reserve(array.size());
  for (const element item : array) {
    std::string_view text;
    if (item.get(text) == simdjson::SUCCESS) {
      list.emplace_back(std::string(text));
    } else if (kNullElements && item.is_null()) {
      list.emplace_back();
    } else {
      return false;
    }
  }
  out = std::move(list);
  return true;
}

// Only JSON integers within the signed 64-bit range; simdjson gives "-0" as that integer too.
bool read_into(element value, std::optional<int64_t>& out) {
  if (value.is_null()) return true;
  if (value.type() != element_type::INT64) return false;
  out = value.get_int64().value_unsafe();
  return true;
}

bool read_field(element value, RecordField field, VlqMap& record) {
  return visit_field(record, field, [&](auto& member) { return read_into(value, member); });
}

bool read_object_shape(simdjson::dom::object object, VlqMap& record) {
  std::array<bool, kRecordFieldCount> seen{};
  for (const auto member : object) {
    const std::optional<RecordField> field = field_of_key(member.key);
    if (!field) continue;
    bool& already = seen[static_cast<std::size_t>(*field)];
    if (already || !read_field(member.value, *field, record)) return false;
    already = true;
  }
  return seen[static_cast<std::size_t>(RecordField::Mappings)];
}

bool read_array_shape(simdjson::dom::array array, VlqMap& record) {
  if (array.size() != kRecordFieldCount) return false;
  std::size_t index = 0;
  for (const element value : array) {
    if (!read_field(value, static_cast<RecordField>(index++), record)) return false;
  }
  return true;
}

std::optional<VlqMap> read_with(simdjson::dom::parser& parser, const char* data, std::size_t length,
                                std::size_t capacity) {
  // A parser whose first allocation failed would fall back to simdjson's own depth limit.
  if (parser.max_depth() != kMaxNestingDepth) return std::nullopt;
  // Any failure, a byte order mark included, is left to the exact reader to report.
  element root;
  if (parse_json(parser, data, length, capacity, root) != simdjson::SUCCESS) return std::nullopt;
  VlqMap record;
  simdjson::dom::object object;
  simdjson::dom::array array;
  if (root.get(object) == simdjson::SUCCESS) {
    if (!read_object_shape(object, record)) return std::nullopt;
  } else if (root.get(array) == simdjson::SUCCESS) {
    if (!read_array_shape(array, record)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return record;
}

}  // namespace

std::optional<VlqMap> read_record_fast(const char* data, std::size_t length, std::size_t capacity) {
  std::optional<simdjson::dom::parser> kept = record_parsers().take(length);
  simdjson::dom::parser parser = kept ? std::move(*kept) : fresh_parser();
  std::optional<VlqMap> record = read_with(parser, data, length, capacity);
  // The record holds copies of its texts, so the parser is free for the next text; one whose
  // first allocation failed is not kept.
  if (parser.max_depth() == kMaxNestingDepth) record_parsers().give_back(std::move(parser));
  return record;
}

}  // namespace zenvora::formats
