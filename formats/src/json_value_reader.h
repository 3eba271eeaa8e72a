#pragma once

#include <cstddef>
#include <string>

#include "json_cursor.h"
#include "json_scalar_reader.h"
#include "zenvora/formats/vlq_map.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::formats {

/// The kinds of JSON value.
enum class JsonKind { Null, Boolean, Number, String, Array, Object };

/// The start of one JSON value: a scalar read whole, or a container whose opening bracket is
/// left at the cursor.
struct JsonValueHead {
  JsonKind kind = JsonKind::Null;
  std::size_t offset = 0;  // of the value's first byte
  bool boolean = false;
  JsonNumber number;
  std::string text;  // a string's text, escapes resolved
};

/// Reads the head of the value at the cursor (whitespace already skipped).
Result<JsonValueHead, ReadFault> read_value_head(JsonCursor& cursor);

/// Reads and checks the whole value at the cursor (whitespace already skipped), discarding it;
/// `depth` is the number of containers already open around it.
Result<void, ReadFault> skip_value(JsonCursor& cursor, std::size_t depth);

/// Moves past the opening bracket at the cursor, which opens level `depth`; opening a level
/// beyond the nesting limit is "recursion limit exceeded".
Result<void, ReadFault> open_container(JsonCursor& cursor, std::size_t depth);

/// After a container's element and whitespace: takes the ',' (and the whitespace after it) and
/// gives true, or takes `close` and gives false; a ',' right before `close` is "trailing comma".
Result<bool, ReadFault> next_element(JsonCursor& cursor, char close);

/// The found-value wording of a fault: `string "abc"`, null, boolean `true`, integer `5`,
/// floating point `1.0`, sequence or map.
std::string describe(const JsonValueHead& head);

}  // namespace zenvora::formats
