#pragma once

#include <simdjson.h>

#include <optional>
#include <string_view>

namespace zenvora::formats {

/// The value's text when it is a non-empty string; anything else counts as absent, as the
/// JavaScript tools read such fields by truthiness.
inline std::optional<std::string_view> non_empty_string(
    simdjson::simdjson_result<simdjson::dom::element> value) {
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS || text.empty()) return std::nullopt;
  return text;
}

/// Whether `value` can be a map's mappings: a VLQ string or an array of decoded lines.
inline bool is_mappings_value(simdjson::simdjson_result<simdjson::dom::element> value) {
  return value.is_string() || value.is_array();
}

}  // namespace zenvora::formats
