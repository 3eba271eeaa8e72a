#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zenvora::formats {

// Texts of the JSON syntax faults, worded like the serde JSON reader family.
inline constexpr std::string_view kEofWhileParsingValue = "EOF while parsing a value";
inline constexpr std::string_view kEofWhileParsingString = "EOF while parsing a string";
inline constexpr std::string_view kEofWhileParsingList = "EOF while parsing a list";
inline constexpr std::string_view kEofWhileParsingObject = "EOF while parsing an object";
inline constexpr std::string_view kExpectedValue = "expected value";
inline constexpr std::string_view kExpectedIdent = "expected ident";
inline constexpr std::string_view kExpectedColon = "expected `:`";
inline constexpr std::string_view kExpectedCommaOrBrace = "expected `,` or `}`";
inline constexpr std::string_view kExpectedCommaOrBracket = "expected `,` or `]`";
inline constexpr std::string_view kKeyMustBeString = "key must be a string";
inline constexpr std::string_view kTrailingCharacters = "trailing characters";
inline constexpr std::string_view kTrailingComma = "trailing comma";
inline constexpr std::string_view kRecursionLimitExceeded = "recursion limit exceeded";
inline constexpr std::string_view kInvalidEscape = "invalid escape";
inline constexpr std::string_view kInvalidNumber = "invalid number";
inline constexpr std::string_view kNumberOutOfRange = "number out of range";
inline constexpr std::string_view kInvalidCodePoint = "invalid unicode code point";
inline constexpr std::string_view kControlCharacter =
    "control character (\\u0000-\\u001F) found while parsing a string";

// Expected parts of the invalid-type, invalid-value and invalid-length faults.
inline constexpr std::string_view kExpectedRecord = "struct VlqMap";
inline constexpr std::string_view kExpectedRecordArray = "struct VlqMap with 6 elements";
inline constexpr std::string_view kExpectedString = "a string";
inline constexpr std::string_view kExpectedSequence = "a sequence";
inline constexpr std::string_view kExpectedOffset = "i64";

/// "invalid type: <found>, expected <expected>".
std::string invalid_type(std::string_view found, std::string_view expected);

/// "invalid value: <found>, expected <expected>".
std::string invalid_value(std::string_view found, std::string_view expected);

/// "invalid length <count>, expected struct VlqMap with 6 elements".
std::string invalid_length(std::size_t count);

/// "missing field `<key>`".
std::string missing_field(std::string_view key);

/// "duplicate field `<key>`".
std::string duplicate_field(std::string_view key);

}  // namespace zenvora::formats
