/*
 * Walks a record text from left to right with one cursor, filling the record as it goes and
 * stopping at the first fault. `read_record` picks the object or the array shape, and both pass
 * known fields to `read_field`, which leads to the `read_into` overload for the member's type. A
 * failing step returns a fault that holds a byte offset, and `read_record_exact` turns that into
 * line and column at the end. The steps share the cursor, so callers skip whitespace after a value
 * before they look for a separator or closing bracket.
 */
#include "exact_record_reader.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "fault_messages.h"
#include "json_cursor.h"
#include "json_value_reader.h"
#include "record_fields.h"
#include "zenvora/formats/vlq_map.h"

namespace zenvora::formats {
namespace {

// Fault positions: a type or value fault at the value's first byte, a duplicate field at its
// key's opening quote, a missing field or short array at the closing bracket, a syntax fault at
// the byte that cannot be taken (the end of the text for an unexpected end).

using Step = Result<void, ReadFault>;
constexpr std::size_t kRecordDepth = 1;

ReadFault type_fault(const JsonValueHead& head, std::string_view expected) {
  return ReadFault{invalid_type(describe(head), expected), head.offset};
}

Step read_into(JsonCursor& cursor, std::string& out) {
  ZV_ASSIGN_OR_RETURN(auto head, read_value_head(cursor));
  if (head.kind != JsonKind::String) return type_fault(head, kExpectedString);
  out = std::move(head.text);
  return {};
}

// Reads a list field: null leaves it absent; otherwise an array of strings, where null elements
// are taken (as absent) only when `Element` is optional.
template <class Element>
Step read_into(JsonCursor& cursor, std::optional<std::vector<Element>>& out) {
  // True for the `sources` lists, whose elements are optional, and false for `names`, where a null
  // element is therefore a type fault.
  constexpr bool kNullElements = !std::is_same_v<Element, std::string>;
  ZV_ASSIGN_OR_RETURN(auto head, read_value_head(cursor));
  // `out` stays untouched, so null and a field that was not given end as the same absent value.
  if (head.kind == JsonKind::Null) return {};
  if (head.kind != JsonKind::Array) return type_fault(head, kExpectedSequence);
  // One level deeper than the record, because the list is nested in it.
  ZV_TRY(open_container(cursor, kRecordDepth + 1));
  std::vector<Element> list;
  if (!cursor.at_end() && cursor.peek() == ']') {
    cursor.advance();
    // An empty array gives a list that is present with no elements, unlike null.
    out = std::move(list);
    return {};
  }
  while (true) {
    ZV_ASSIGN_OR_RETURN(auto element, read_value_head(cursor));
    if (element.kind == JsonKind::String) {
      list.emplace_back(std::move(element.text));
    } else if (kNullElements && element.kind == JsonKind::Null) {
      list.emplace_back();
    } else {
      return type_fault(element, kExpectedString);
    }
    cursor.skip_whitespace();
    ZV_ASSIGN_OR_RETURN(auto more, next_element(cursor, ']'));
    if (!more) break;
  }
  // Assigned only once the closing bracket is taken, so a list that fails halfway leaves the field
  // absent.
  out = std::move(list);
  return {};
}

Step read_into(JsonCursor& cursor, std::optional<int64_t>& out) {
  ZV_ASSIGN_OR_RETURN(const JsonValueHead value, read_value_head(cursor));
  if (value.kind == JsonKind::Null) return {};
  // A fraction or an exponent makes a number a type fault even when its value is whole, as with
  // 1.0 or 1e3.
  if (value.kind != JsonKind::Number || !value.number.is_integer) {
    return type_fault(value, kExpectedOffset);
  }
  const std::string_view text = value.number.text;
  int64_t parsed = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The text is already a well-formed integer, so what can fail here is the range:
  // 9223372036854775807 is read, 9223372036854775808 is an invalid value.
  if (result.ec != std::errc()) {
    return ReadFault{invalid_value(describe(value), kExpectedOffset), value.offset};
  }
  out = parsed;
  return {};
}

Step read_field(JsonCursor& cursor, RecordField field, VlqMap& record) {
  return visit_field(record, field, [&](auto& member) { return read_into(cursor, member); });
}

Step read_member(JsonCursor& cursor, std::array<bool, kRecordFieldCount>& seen, VlqMap& record) {
  if (cursor.at_end()) return ReadFault::at(kEofWhileParsingObject, cursor.offset());
  if (cursor.peek() != '"') return ReadFault::at(kKeyMustBeString, cursor.offset());
  const std::size_t key_offset = cursor.offset();
  ZV_ASSIGN_OR_RETURN(auto key, read_string(cursor));
  const std::optional<RecordField> field = field_of_key(key);
  if (field) {
    bool& already = seen[static_cast<std::size_t>(*field)];
    // Checked before the repeated value is read, so the duplicate is reported even if that value
    // is faulty as well. Unknown keys have no flag and may repeat.
    if (already) return ReadFault{duplicate_field(key_of(*field)), key_offset};
    already = true;
  }
  cursor.skip_whitespace();
  if (cursor.at_end()) return ReadFault::at(kEofWhileParsingObject, cursor.offset());
  if (cursor.peek() != ':') return ReadFault::at(kExpectedColon, cursor.offset());
  cursor.advance();
  cursor.skip_whitespace();
  // The value of an unknown key is still parsed to get past it, so broken JSON inside it is a
  // fault too.
  return field ? read_field(cursor, *field, record) : skip_value(cursor, kRecordDepth);
}

Step read_object_shape(JsonCursor& cursor, VlqMap& record) {
  ZV_TRY(open_container(cursor, kRecordDepth));
  std::array<bool, kRecordFieldCount> seen{};
  // At the end of the text the loop is entered on purpose: `read_member` then reports the
  // unexpected end.
  bool more = cursor.at_end() || cursor.peek() != '}';
  while (more) {
    ZV_TRY(read_member(cursor, seen, record));
    cursor.skip_whitespace();
    // Leaves the brace untaken, so that a missing `mappings` is reported at its offset; the
    // `advance` after that check takes it.
    if (!cursor.at_end() && cursor.peek() == '}') break;
    ZV_ASSIGN_OR_RETURN(auto next, next_element(cursor, '}'));
    more = next;
  }
  if (!seen[static_cast<std::size_t>(RecordField::Mappings)]) {
    return ReadFault{missing_field(key_of(RecordField::Mappings)), cursor.offset()};
  }
  cursor.advance();
  return {};
}

// After the sixth element only the closing bracket may follow.
Step close_array_shape(JsonCursor& cursor) {
  cursor.skip_whitespace();
  if (cursor.at_end()) return ReadFault::at(kEofWhileParsingList, cursor.offset());
  if (cursor.peek() == ']') {
    cursor.advance();
    return {};
  }
  if (cursor.peek() != ',') {
    return ReadFault::at(kExpectedCommaOrBracket, cursor.offset());
  }
  // A comma after the sixth element leads to a fault in every case; the content of a seventh
  // element is not read as a value.
  ZV_TRY(next_element(cursor, ']'));
  if (cursor.at_end()) return ReadFault::at(kEofWhileParsingList, cursor.offset());
  return ReadFault::at(kTrailingCharacters, cursor.offset());
}

// Reads fields by position: the index is cast to `RecordField`, so the enumerators' order is the
// order of the array. A field without a value needs a null to hold its place.
Step read_array_shape(JsonCursor& cursor, VlqMap& record) {
  ZV_TRY(open_container(cursor, kRecordDepth));
  for (std::size_t index = 0; index < kRecordFieldCount; ++index) {
    if (index > 0) {
      cursor.skip_whitespace();
      if (!cursor.at_end() && cursor.peek() == ']') {
        // `index` equals the number of elements already read: `["AAAA"]` stops here with index 1.
        return ReadFault{invalid_length(index), cursor.offset()};
      }
      ZV_TRY(next_element(cursor, ']'));
    } else if (cursor.at_end()) {
      return ReadFault::at(kEofWhileParsingList, cursor.offset());
    } else if (cursor.peek() == ']') {
      return ReadFault{invalid_length(0), cursor.offset()};
    }
    ZV_TRY(read_field(cursor, static_cast<RecordField>(index), record));
  }
  return close_array_shape(cursor);
}

Step read_record(JsonCursor& cursor, VlqMap& record) {
  cursor.skip_whitespace();
  ZV_ASSIGN_OR_RETURN(auto head, read_value_head(cursor));
  switch (head.kind) {
    case JsonKind::Object:
      ZV_TRY(read_object_shape(cursor, record));
      break;
    case JsonKind::Array:
      ZV_TRY(read_array_shape(cursor, record));
      break;
    default:
      return type_fault(head, kExpectedRecord);
  }
  cursor.skip_whitespace();
  // Only whitespace may follow the record, so a second value after it is refused.
  if (!cursor.at_end()) return ReadFault::at(kTrailingCharacters, cursor.offset());
  return {};
}

}  // namespace

Result<VlqMap, ReadFault> read_record_exact(std::string_view json) {
  JsonCursor cursor(json);
  VlqMap record;
  auto read = read_record(cursor, record);
  if (!read.ok()) return std::move(read).error().located(json);
  return record;
}

}  // namespace zenvora::formats
