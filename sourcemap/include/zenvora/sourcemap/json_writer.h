#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zenvora/sourcemap/encoded_map.h"

namespace zenvora::sourcemap {

/// The Source Map revision 3 document of `encoded`, with no whitespace and keys in the order
/// version, mappings, names, sources, sourcesContent, file (always null). Cannot fail.
std::string to_json(const EncodedMap& encoded);

/// Appends `text` to `out` as a JSON string literal, quotes included.
void append_json_string(std::string_view text, std::string& out);

/// Appends `texts` to `out` as a JSON array of string literals; an element with no text as null.
void append_json_string_array(std::span<const std::string> texts, std::string& out);
void append_json_string_array(std::span<const std::optional<std::string>> texts, std::string& out);

}  // namespace zenvora::sourcemap
