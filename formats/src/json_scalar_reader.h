#pragma once

#include <string>
#include <string_view>

#include "json_cursor.h"
#include "zenvora/formats/vlq_map.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::formats {

/// A JSON number as written, with its value when it has a fraction or an exponent.
struct JsonNumber {
  std::string_view text;
  bool is_integer = true;
  double value = 0.0;
};

/// Reads the string whose opening quote is at the cursor, resolving escapes and checking UTF-8;
/// the cursor ends after the closing quote.
Result<std::string, ReadFault> read_string(JsonCursor& cursor);

/// Reads the number that starts at the cursor ('-' or a digit); a fraction or exponent whose
/// value is beyond the double range is "number out of range".
Result<JsonNumber, ReadFault> read_number(JsonCursor& cursor);

/// Reads the literal `word` (true, false or null) whose first letter is at the cursor.
Result<void, ReadFault> read_literal(JsonCursor& cursor, std::string_view word);

}  // namespace zenvora::formats
