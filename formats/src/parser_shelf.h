#pragma once

#include <simdjson.h>

#include <cstddef>
#include <string_view>

#include "zenvora/formats/input_text.h"
#include "zenvora/sourcemap/shelf.h"

namespace zenvora::formats {

static_assert(kJsonPadding >= simdjson::SIMDJSON_PADDING,
              "kJsonPadding must cover the padding simdjson reads past the text");

/// The bytes of text a parser has room for.
struct ParserCapacity {
  std::size_t operator()(const simdjson::dom::parser& parser) const noexcept {
    return parser.capacity();
  }
};

/// Parsers kept between texts, with their buffers.
using ParserShelf = sourcemap::Shelf<simdjson::dom::parser, ParserCapacity>;

/// Parses the `length` bytes at `data` into `root`, in place when `capacity` leaves kJsonPadding
/// readable bytes after them, else from a copy. simdjson skips a leading UTF-8 byte order mark,
/// which JSON does not allow: it is refused here as a misplaced character (TAPE_ERROR).
inline simdjson::error_code parse_json(simdjson::dom::parser& parser, const char* data,
                                       std::size_t length, std::size_t capacity,
                                       simdjson::dom::element& root) {
  if (std::string_view(data, length).starts_with("\xEF\xBB\xBF")) return simdjson::TAPE_ERROR;
  const bool in_place = capacity >= length && capacity - length >= kJsonPadding;
  return parser.parse(data, length, !in_place).get(root);
}

}  // namespace zenvora::formats
