#pragma once

#include <simdjson.h>

#include <cstddef>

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

}  // namespace zenvora::formats
