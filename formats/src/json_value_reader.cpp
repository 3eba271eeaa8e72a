/*
 * Reads JSON values by recursive descent over one shared cursor. A value's head is read first: a
 * scalar is consumed whole, while for an array or object the cursor stays on the bracket, so the
 * caller can either walk the container with open_container and next_element or pass over it with
 * skip_value. Skipping uses the same scalar readers as reading, so a discarded value must meet the
 * same syntax.
 */
#include "json_value_reader.h"

#include <array>
#include <cstdio>

#include "fault_messages.h"
#include "float_chars.h"
#include "record_fields.h"

namespace zenvora::formats {
namespace {

std::string_view eof_message(char close) {
  return close == ']' ? kEofWhileParsingList : kEofWhileParsingObject;
}

std::string_view separator_message(char close) {
  return close == ']' ? kExpectedCommaOrBracket : kExpectedCommaOrBrace;
}

// `depth` counts the containers around this array, so the array itself is level `depth` + 1: in
// `[[1]]` the outer one opens level 1 and the inner one level 2. The limit in open_container also
// bounds the recursion between this function and skip_value.
Result<void, ReadFault> skip_array(JsonCursor& cursor, std::size_t depth) {
  ZV_TRY(open_container(cursor, depth + 1));
  // Without this check the text `[` would be reported by read_value_head as ending inside a value,
  // not inside a list.
  if (cursor.at_end()) return ReadFault::at(kEofWhileParsingList, cursor.offset());
  if (cursor.peek() == ']') {
    cursor.advance();
    return {};
  }
  while (true) {
    ZV_TRY(skip_value(cursor, depth + 1));
    cursor.skip_whitespace();
    ZV_ASSIGN_OR_RETURN(auto more, next_element(cursor, ']'));
    if (!more) return {};
  }
}

Result<void, ReadFault> skip_object(JsonCursor& cursor, std::size_t depth) {
  ZV_TRY(open_container(cursor, depth + 1));
  if (!cursor.at_end() && cursor.peek() == '}') {
    cursor.advance();
    return {};
  }
  while (true) {
    // Checked on each round, because next_element also gives true when the text ends right after a
    // comma.
    if (cursor.at_end()) return ReadFault::at(kEofWhileParsingObject, cursor.offset());
    if (cursor.peek() != '"') return ReadFault::at(kKeyMustBeString, cursor.offset());
    // The key is read only to check it, so duplicate keys pass.
    ZV_TRY(read_string(cursor));
    cursor.skip_whitespace();
    if (cursor.at_end()) return ReadFault::at(kEofWhileParsingObject, cursor.offset());
    if (cursor.peek() != ':') return ReadFault::at(kExpectedColon, cursor.offset());
    cursor.advance();
    cursor.skip_whitespace();
    ZV_TRY(skip_value(cursor, depth + 1));
    cursor.skip_whitespace();
    ZV_ASSIGN_OR_RETURN(auto more, next_element(cursor, '}'));
    if (!more) return {};
  }
}

// Rust's Debug form of a text, the wording of the serde reader family's string descriptions.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char byte : text) {
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) {
          std::array<char, 12> escaped{};
          std::snprintf(escaped.data(), escaped.size(), "\\u{%x}",
                        static_cast<unsigned>(static_cast<unsigned char>(byte)));
          out += escaped.data();
        } else {
          out.push_back(byte);
        }
    }
  }
  out.push_back('"');
  return out;
}

// The shortest text that reads back as `value`, in positional notation with at least one
// fractional digit ("1.0", "0.5", "-20.0").
std::string floating_text(double value) {
  std::string text = fixed_text(value);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace

Result<JsonValueHead, ReadFault> read_value_head(JsonCursor& cursor) {
  JsonValueHead head;
  head.offset = cursor.offset();
  if (cursor.at_end()) return ReadFault::at(kEofWhileParsingValue, cursor.offset());
  const char first = cursor.peek();
  switch (first) {
    case '[':
      head.kind = JsonKind::Array;
      return head;
    case '{':
      head.kind = JsonKind::Object;
      return head;
    case 'n':
      head.kind = JsonKind::Null;
      ZV_TRY(read_literal(cursor, "null"));
      return head;
    case 't':
      head.kind = JsonKind::Boolean;
      head.boolean = true;
      ZV_TRY(read_literal(cursor, "true"));
      return head;
    case 'f':
      head.kind = JsonKind::Boolean;
      ZV_TRY(read_literal(cursor, "false"));
      return head;
    case '"': {
      head.kind = JsonKind::String;
      ZV_ASSIGN_OR_RETURN(head.text, read_string(cursor));
      return head;
    }
    default:
      break;
  }
  // Tested before read_number, which needs '-' or a digit at the cursor; `+1` and `.5` therefore
  // end here.
  if (first != '-' && (first < '0' || first > '9'))
    return ReadFault::at(kExpectedValue, head.offset);
  head.kind = JsonKind::Number;
  ZV_ASSIGN_OR_RETURN(head.number, read_number(cursor));
  return head;
}

Result<void, ReadFault> skip_value(JsonCursor& cursor, std::size_t depth) {
  // read_value_head would leave a container unread, so containers go to their own walkers. An
  // exhausted text falls through to read_value_head, which reports it.
  if (!cursor.at_end() && cursor.peek() == '[') return skip_array(cursor, depth);
  if (!cursor.at_end() && cursor.peek() == '{') return skip_object(cursor, depth);
  ZV_ASSIGN_OR_RETURN(auto head, read_value_head(cursor));
  return {};
}

Result<void, ReadFault> open_container(JsonCursor& cursor, std::size_t depth) {
  // Checked before the cursor moves, so the fault points at the bracket that opens the level too
  // many.
  if (depth > kMaxNestingDepth) return ReadFault::at(kRecursionLimitExceeded, cursor.offset());
  cursor.advance();
  cursor.skip_whitespace();
  return {};
}

Result<bool, ReadFault> next_element(JsonCursor& cursor, char close) {
  if (cursor.at_end()) return ReadFault::at(eof_message(close), cursor.offset());
  if (cursor.peek() == close) {
    cursor.advance();
    return false;
  }
  if (cursor.peek() != ',') return ReadFault::at(separator_message(close), cursor.offset());
  // Kept so that the fault points at the comma: for `[1, ]` that is offset 2, not the bracket's 4.
  const std::size_t comma = cursor.offset();
  cursor.advance();
  cursor.skip_whitespace();
  if (!cursor.at_end() && cursor.peek() == close) return ReadFault::at(kTrailingComma, comma);
  return true;
}

std::string describe(const JsonValueHead& head) {
  switch (head.kind) {
    case JsonKind::Null:
      return "null";
    case JsonKind::Boolean:
      return head.boolean ? "boolean `true`" : "boolean `false`";
    case JsonKind::String:
      return "string " + quoted(head.text);
    case JsonKind::Array:
      return "sequence";
    case JsonKind::Object:
      return "map";
    case JsonKind::Number:
      break;
  }
  // An integer is quoted as written, so its digits survive whatever its size. Other numbers are
  // rendered from their value: `1e2` is described as `100.0`.
  if (head.number.is_integer) return "integer `" + std::string(head.number.text) + "`";
  return "floating point `" + floating_text(head.number.value) + "`";
}

}  // namespace zenvora::formats
