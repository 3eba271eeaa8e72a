#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zenvora/formats/input_text.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::formats {

/// One input map record, read from its JSON text. Owns all its texts.
struct VlqMap {
  std::string mappings{};
  std::optional<std::vector<std::optional<std::string>>> sources{};
  std::optional<std::vector<std::optional<std::string>>> sources_content{};
  std::optional<std::vector<std::string>> names{};
  std::optional<int64_t> line_offset{};
  std::optional<int64_t> column_offset{};

  /// Field-by-field equality.
  bool operator==(const VlqMap&) const = default;
};

/// Why a text is not a valid record, and where the fault was found: the offending value's first
/// byte, the repeated key, the closing bracket of an object without `mappings` or of a short
/// array, or the character that breaks the JSON (the end of the text when it stops early). The
/// readers record the byte `offset`; `located` turns it into the 1-based line and byte column
/// once the text is known.
struct ReadFault {
  std::string message;
  std::size_t offset = 0;
  std::size_t line = 1;
  std::size_t column = 1;

  /// A fault with the fixed text `message` at byte `offset` of the text being read.
  static ReadFault at(std::string_view message, std::size_t offset);

  /// The fault with `line` and `column` of its offset within `text`.
  ReadFault located(std::string_view text) &&;

  /// The message followed by " at line L column C".
  std::string describe() const;
};

/// Reads one JSON text (object shape or six-element array shape) into a record.
Result<VlqMap, ReadFault> from_json(std::string_view json);

/// Reads the `length` bytes at `data` like `from_json`; when `capacity` >= `length` +
/// `kJsonPadding` (bytes readable from `data`, contents after `length` irrelevant) the text is
/// read in place instead of being copied.
Result<VlqMap, ReadFault> from_json_padded(const char* data, std::size_t length,
                                           std::size_t capacity);

}  // namespace zenvora::formats
