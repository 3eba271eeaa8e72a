/*
 * Reads the scalar JSON tokens (strings, numbers and literal words) from a shared cursor, which a
 * successful read leaves just past the token. `read_string` copies plain runs in bulk and turns to
 * escape decoding or a UTF-8 check where a run ends. `read_number` checks the grammar first and
 * converts only fractions and exponents to a double, so the later helpers can rely on well-formed
 * digits. Faults carry byte offsets into the whole text.
 */
#include "json_scalar_reader.h"

#include <cstdint>
#include <optional>

#include "fault_messages.h"
#include "float_chars.h"
#include "zenvora/formats/utf8.h"

namespace zenvora::formats {
namespace {

bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }

std::optional<std::uint32_t> hex_value(char byte) {
  if (byte >= '0' && byte <= '9') return static_cast<std::uint32_t>(byte - '0');
  if (byte >= 'a' && byte <= 'f') return static_cast<std::uint32_t>(byte - 'a' + 10);
  if (byte >= 'A' && byte <= 'F') return static_cast<std::uint32_t>(byte - 'A' + 10);
  return std::nullopt;
}

void append_utf8(std::string& out, std::uint32_t code_point) {
  char bytes[kMaxUtf8Bytes];
  // `put_utf8` returns the end of what it wrote, so the iterator-pair `append` takes just those
  // bytes.
  out.append(bytes, put_utf8(static_cast<char32_t>(code_point), bytes));
}

// Reads the four hex digits after "\u"; the cursor stands on the first of them.
Result<std::uint32_t, ReadFault> read_hex_quad(JsonCursor& cursor) {
  std::uint32_t value = 0;
  for (int digit = 0; digit < 4; ++digit) {
    if (cursor.at_end()) return ReadFault::at(kEofWhileParsingString, cursor.offset());
    const auto nibble = hex_value(cursor.peek());
    if (!nibble) return ReadFault::at(kInvalidEscape, cursor.offset());
    // Each digit shifts the value by four bits: "00e9" becomes 0xE9.
    value = value * 16 + *nibble;
    cursor.advance();
  }
  return value;
}

// Reads a \u escape (the cursor on the 'u'), pairing surrogates; an unpaired surrogate is
// refused because the record's texts must be valid UTF-8.
Result<void, ReadFault> read_unicode_escape(JsonCursor& cursor, std::size_t escape_offset,
                                            std::string& out) {
  cursor.advance();
  ZV_ASSIGN_OR_RETURN(const std::uint32_t first, read_hex_quad(cursor));
  // A low surrogate cannot come first. Surrogate faults point at the backslash of the first
  // escape, not at the digits.
  if (first >= 0xDC00 && first <= 0xDFFF) return ReadFault::at(kInvalidCodePoint, escape_offset);
  if (first < 0xD800 || first > 0xDBFF) {
    append_utf8(out, first);
    return {};
  }
  const std::string_view rest = cursor.rest();
  // The size is tested first because the text may end here; a high surrogate at the very end is
  // thus an invalid code point, not an unexpected end.
  if (rest.size() < 2 || rest[0] != '\\' || rest[1] != 'u') {
    return ReadFault::at(kInvalidCodePoint, escape_offset);
  }
  cursor.advance(2);
  ZV_ASSIGN_OR_RETURN(const std::uint32_t second, read_hex_quad(cursor));
  if (second < 0xDC00 || second > 0xDFFF) return ReadFault::at(kInvalidCodePoint, escape_offset);
  // Each half gives ten bits: D83D and DE00 yield 0x10000 + 0xF400 + 0x200 = 0x1F600.
  append_utf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
  return {};
}

Result<void, ReadFault> read_escape(JsonCursor& cursor, std::string& out) {
  const std::size_t escape_offset = cursor.offset();
  cursor.advance();
  if (cursor.at_end()) return ReadFault::at(kEofWhileParsingString, cursor.offset());
  char resolved = 0;
  switch (cursor.peek()) {
    case '"':
      resolved = '"';
      break;
    case '\\':
      resolved = '\\';
      break;
    case '/':
      resolved = '/';
      break;
    case 'b':
      resolved = '\b';
      break;
    case 'f':
      resolved = '\f';
      break;
    case 'n':
      resolved = '\n';
      break;
    case 'r':
      resolved = '\r';
      break;
    case 't':
      resolved = '\t';
      break;
    case 'u':
      // Returns directly, since this reader has already moved past its digits and written its
      // output; the shared push and advance below serve the one-letter escapes.
      return read_unicode_escape(cursor, escape_offset, out);
    default:
      return ReadFault::at(kInvalidEscape, cursor.offset());
  }
  out.push_back(resolved);
  cursor.advance();
  return {};
}

bool is_plain_string_byte(char byte) {
  // Where `char` is signed, bytes from 0x80 up are negative, so the ranges are compared on the
  // unsigned value.
  const auto value = static_cast<unsigned char>(byte);
  return value >= 0x20 && value < 0x80 && byte != '"' && byte != '\\';
}

// True when a number whose double conversion was out of range is too large rather than too
// close to zero: the decimal exponent of its first significant digit is then not negative.
bool overflows(std::string_view text) {
  std::size_t index = text[0] == '-' ? 1 : 0;
  // Starts at -1 so that the first significant digit brings it to 0: "123" ends at 2, and "0.001"
  // falls to -3.
  std::int64_t magnitude = -1;
  bool significant = false;
  for (; index < text.size() && is_digit(text[index]); ++index) {
    significant = significant || text[index] != '0';
    if (significant) ++magnitude;
  }
  if (index < text.size() && text[index] == '.') {
    for (++index; index < text.size() && is_digit(text[index]) && !significant; ++index) {
      significant = text[index] != '0';
      if (!significant) --magnitude;
    }
  }
  const std::size_t exponent_at = text.find_first_of("eE");
  std::int64_t exponent = 0;
  if (exponent_at != std::string_view::npos) {
    std::size_t at = exponent_at + 1;
    const bool negative = text[at] == '-';
    if (text[at] == '-' || text[at] == '+') ++at;
    // Saturates: any exponent beyond a billion is far outside the double range either way.
    for (; at < text.size() && exponent < 1'000'000'000; ++at)
      exponent = exponent * 10 + (text[at] - '0');
    if (negative) exponent = -exponent;
  }
  // "1e400" gives 0 + 400 and is too large; "0.001e-400" gives -3 - 400 and is too small.
  return magnitude + exponent >= 0;
}

// Requires at least one digit, which refuses "-", "1." and "1e".
Result<void, ReadFault> read_digits(JsonCursor& cursor) {
  if (cursor.at_end()) return ReadFault::at(kEofWhileParsingValue, cursor.offset());
  if (!is_digit(cursor.peek())) return ReadFault::at(kInvalidNumber, cursor.offset());
  while (!cursor.at_end() && is_digit(cursor.peek())) cursor.advance();
  return {};
}

}  // namespace

// The cursor must stand on the opening quote, which is taken without a check.
Result<std::string, ReadFault> read_string(JsonCursor& cursor) {
  std::string out;
  cursor.advance();
  while (true) {
    const std::string_view rest = cursor.rest();
    std::size_t plain = 0;
    while (plain < rest.size() && is_plain_string_byte(rest[plain])) ++plain;
    // Copies the whole run at once; the byte that ended it is handled below.
    out.append(rest.substr(0, plain));
    cursor.advance(plain);
    if (cursor.at_end()) return ReadFault::at(kEofWhileParsingString, cursor.offset());
    const char byte = cursor.peek();
    if (byte == '"') {
      cursor.advance();
      return out;
    }
    if (byte == '\\') {
      ZV_TRY(read_escape(cursor, out));
    } else if (static_cast<unsigned char>(byte) < 0x20) {
      return ReadFault::at(kControlCharacter, cursor.offset());
    } else {
      const std::string_view rest_bytes = cursor.rest();
      // Only bytes from 0x80 up get here, as `decode_utf8` requires. The decoded code point is not
      // needed: the length shows that the sequence is valid, and its bytes are copied as they are.
      const std::size_t length =
          decode_utf8(reinterpret_cast<const unsigned char*>(rest_bytes.data()), rest_bytes.size())
              .length;
      if (length == 0) return ReadFault::at(kInvalidCodePoint, cursor.offset());
      out.append(cursor.rest().substr(0, length));
      cursor.advance(length);
    }
  }
}

// The cursor must stand on a byte of the text, since the first `peek` has no end check.
Result<JsonNumber, ReadFault> read_number(JsonCursor& cursor) {
  const std::size_t begin = cursor.offset();
  JsonNumber number;
  if (cursor.peek() == '-') cursor.advance();
  if (!cursor.at_end() && cursor.peek() == '0') {
    cursor.advance();
    // A leading zero must be the whole integer part: "01" is refused at the 1, while "0.1" goes
    // on.
    if (!cursor.at_end() && is_digit(cursor.peek())) {
      return ReadFault::at(kInvalidNumber, cursor.offset());
    }
  } else {
    ZV_TRY(read_digits(cursor));
  }
  if (!cursor.at_end() && cursor.peek() == '.') {
    number.is_integer = false;
    cursor.advance();
    ZV_TRY(read_digits(cursor));
  }
  if (!cursor.at_end() && (cursor.peek() == 'e' || cursor.peek() == 'E')) {
    number.is_integer = false;
    cursor.advance();
    if (!cursor.at_end() && (cursor.peek() == '+' || cursor.peek() == '-')) cursor.advance();
    ZV_TRY(read_digits(cursor));
  }
  // A view into the text being read, sign included, so the number must not outlive that text.
  number.text = cursor.since(begin);
  // An integer keeps only its text and is not converted to a double, which could not hold all
  // 64-bit integers exactly.
  if (number.is_integer) return number;
  if (!read_double(number.text, number.value)) {
    if (overflows(number.text)) return ReadFault::at(kNumberOutOfRange, begin);
    // Too close to zero is not a fault. The value is set here because the standard conversion
    // leaves it unchanged when out of range; "-1e-400" becomes -0.0.
    number.value = number.text[0] == '-' ? -0.0 : 0.0;
  }
  return number;
}

// Stops at the first letter that differs: "nulx" faults at the x. What follows a full word is left
// to the caller.
Result<void, ReadFault> read_literal(JsonCursor& cursor, std::string_view word) {
  for (const char letter : word) {
    if (cursor.at_end()) return ReadFault::at(kEofWhileParsingValue, cursor.offset());
    if (cursor.peek() != letter) return ReadFault::at(kExpectedIdent, cursor.offset());
    cursor.advance();
  }
  return {};
}

}  // namespace zenvora::formats
