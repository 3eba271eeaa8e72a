/*
 * Turns the fields of one plain map into mapping lines and per-source tables. Mappings come in two
 * forms: an encoded string is handed out as text, while an array of decoded lines is walked here,
 * segment by segment, into the caller's lines. Contents and ignore marks go into tables shared
 * between parts, where a part's sources start at a given offset. A malformed decoded mapping is an
 * error, but unusable names, contents and ignore entries are passed over or left blank.
 */
#include "zenvora/formats/map_document.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace zenvora::formats {
namespace {

using parallel::BindingError;
using sourcemap::Mapping;
using sourcemap::OriginalLocation;
using VoidResult = Result<void, BindingError>;

/// One field of a decoded segment: an integer from 0 to 2^32 - 1.
bool read_field(simdjson::dom::element value, uint32_t& field) {
  // simdjson types a number by its spelling, so 1.0 is refused just like 1.5. The range test must
  // precede the cast, since 4294967296 would wrap to 0.
  int64_t number = 0;
  if (value.get_int64().get(number) != simdjson::SUCCESS || number < 0 || number > kMaxOffset) {
    return false;
  }
  field = static_cast<uint32_t>(number);
  return true;
}

VoidResult decode_segment(simdjson::dom::array segment, std::size_t source_slots,
                          const std::vector<uint32_t>& name_table, sourcemap::MappingLines& lines,
                          uint32_t line) {
  // This check also protects `fields`, which has room for five values and is filled below without
  // a bounds test.
  const std::size_t size = segment.size();
  if (size != 1 && size != 4 && size != 5) {
    return BindingError::invalid_input("mappings: a decoded segment has neither 1, 4 nor 5 fields");
  }
  uint32_t fields[5] = {};
  std::size_t i = 0;
  for (simdjson::dom::element value : segment) {
    if (!read_field(value, fields[i++])) {
      return BindingError::invalid_input(
          "mappings: a decoded segment holds a field that is no integer from 0 to 2^32 - 1");
    }
  }
  if (size == 1) {
    lines.add_mapping(line, Mapping::generated_only(fields[0]));
    return {};
  }
  // With no source slots, every segment of four or five fields is refused.
  if (fields[1] >= source_slots)
    return BindingError::invalid_input(
        std::string(mappings_fault(sourcemap::SourceMapErrorKind::SourceIndexOutOfRange)));
  OriginalLocation original{fields[2], fields[3], fields[1], std::nullopt};
  if (size == 5) {
    if (fields[4] >= name_table.size())
      return BindingError::invalid_input(
          std::string(mappings_fault(sourcemap::SourceMapErrorKind::NameIndexOutOfRange)));
    // The segment's index is local to this map and is replaced by the table's number: with a table
    // of {7, 3}, index 1 is stored as 3.
    original.name = name_table[fields[4]];
  }
  lines.add_mapping(line, Mapping::with_original(fields[0], original));
  return {};
}

/// The ignore list as the JavaScript tools pick it: `ignoreList` when truthy, else
/// `x_google_ignoreList`.
std::optional<simdjson::dom::array> ignore_list(simdjson::dom::object map) {
  for (const char* key : {"ignoreList", "x_google_ignoreList"}) {
    auto value = map[key];
    if (value.error() != simdjson::SUCCESS || value.is_null()) continue;
    simdjson::dom::array array;
    // An empty array is returned too, since it is truthy in JavaScript, and so it hides the second
    // key.
    if (value.get_array().get(array) == simdjson::SUCCESS) return array;
    // Objects keep this default. A truthy value that is no array ends the search with no list,
    // while false, 0 and "" let the next key be tried.
    bool truthy = true;
    if (value.is_bool()) truthy = value.get_bool().value_unsafe();
    if (value.is_number()) truthy = value.get_double().value_unsafe() != 0;
    if (value.is_string()) truthy = !value.get_string().value_unsafe().empty();
    if (truthy) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::string_view mappings_fault(sourcemap::SourceMapErrorKind kind) {
  using Kind = sourcemap::SourceMapErrorKind;
  static constexpr std::pair<Kind, std::string_view> kFaults[] = {
      {Kind::NegativeValue, "mappings: a running value drops below 0"},
      {Kind::ValueTooLarge, "mappings: a running value passes 2^32 - 1"},
      {Kind::VlqUnexpectedEnd, "mappings: the text ends inside a segment"},
      {Kind::VlqInvalidBase64, "mappings: a character that is no base64 digit or separator"},
      {Kind::VlqOverflow, "mappings: a VLQ number longer than 13 digits"},
      {Kind::NameIndexOutOfRange, "mappings: a segment names an index past the end of names"},
      {Kind::SourceIndexOutOfRange, "mappings: a segment names an index past the end of sources"},
  };
  for (const auto& [known, text] : kFaults) {
    if (known == kind) return text;
  }
  // Reached for kinds that the table does not list.
  return "mappings: unreadable";
}

std::vector<std::string_view> part_names(const MapPart& part) {
  std::vector<std::string_view> names;
  simdjson::dom::array array;
  if (part.map["names"].get_array().get(array) != simdjson::SUCCESS) return names;
  names.reserve(array.size());
  for (simdjson::dom::element name : array) {
    std::string_view text;
    // A name that is no string becomes empty instead of being dropped, so later names keep their
    // indexes: ["a", 5, "b"] gives "a", "" and "b".
    if (name.get_string().get(text) != simdjson::SUCCESS) text = {};
    names.push_back(text);
  }
  return names;
}

// An empty string is still a result, meaning no mappings; nullopt tells the caller that the
// mappings are not a string. The view points into the parsed document and must not outlive it.
std::optional<std::string_view> vlq_mappings(const MapPart& part) {
  std::string_view text;
  if (part.map["mappings"].get_string().get(text) != simdjson::SUCCESS) return std::nullopt;
  return text;
}

// Segments are added as they are read, so after a fault `lines` still holds those before it.
VoidResult read_decoded_mappings(const MapPart& part, std::size_t source_slots,
                                 const std::vector<uint32_t>& names,
                                 sourcemap::MappingLines& lines) {
  simdjson::dom::array line_values;
  if (part.map["mappings"].get_array().get(line_values) != simdjson::SUCCESS) {
    return BindingError::invalid_input("no mappings string or array");
  }
  uint32_t line_number = 0;
  for (simdjson::dom::element line_value : line_values) {
    simdjson::dom::array segments;
    if (line_value.get_array().get(segments) != simdjson::SUCCESS) {
      return BindingError::invalid_input("mappings: a decoded line is not an array");
    }
    for (simdjson::dom::element segment_value : segments) {
      simdjson::dom::array segment;
      if (segment_value.get_array().get(segment) != simdjson::SUCCESS) {
        return BindingError::invalid_input("mappings: a decoded segment is not an array");
      }
      ZV_TRY(decode_segment(segment, source_slots, names, lines, line_number));
    }
    ++line_number;
  }
  return {};
}

// `contents` must already have at least `offset` + `count` entries, as they are assigned by index
// without a check.
void read_part_tables(const MapPart& part, std::size_t offset, std::size_t count,
                      std::vector<std::optional<std::string_view>>& contents,
                      std::vector<bool>& ignored) {
  simdjson::dom::array elements;
  if (part.map["sourcesContent"].get_array().get(elements) == simdjson::SUCCESS) {
    std::size_t i = 0;
    for (simdjson::dom::element content : elements) {
      // Surplus entries would otherwise land in the slots after this part's sources.
      if (i == count) break;
      std::string_view text;
      // A null or other non-string entry leaves its slot as it was but still uses up a position,
      // so later contents stay with their sources.
      if (content.get_string().get(text) == simdjson::SUCCESS) contents[offset + i] = text;
      ++i;
    }
  }
  if (auto ignores = ignore_list(part.map)) {
    for (simdjson::dom::element value : *ignores) {
      // Read as a double so that 1.0 works as an index like 1; entries that are no numbers are
      // skipped.
      double index = 0;
      if (value.get_double().get(index) != simdjson::SUCCESS) continue;
      const double shifted = index + static_cast<double>(offset);
      // The range is tested before the cast, because converting a negative or too large double to
      // std::size_t is undefined. With an offset of 4, index 1 marks entry 5, while 1.5 fails the
      // floor test and is ignored.
      if (shifted >= 0 && shifted < static_cast<double>(ignored.size()) &&
          std::floor(shifted) == shifted) {
        ignored[static_cast<std::size_t>(shifted)] = true;
      }
    }
  }
}

}  // namespace zenvora::formats
