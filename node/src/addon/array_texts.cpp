#include "array_texts.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zenvora::binding {
namespace {

Result<std::uint32_t, NodeApiError> array_length(napi_env env, napi_value value) {
  bool is_array = false;
  napi_status status = napi_is_array(env, value, &is_array);
  if (status != napi_ok) return NodeApiError(status, "Failed to check given napi value is array");
  if (!is_array) return NodeApiError(napi_invalid_arg, "Given napi value is not an array");
  std::uint32_t length = 0;
  status = napi_get_array_length(env, value, &length);
  if (status != napi_ok) return NodeApiError(status, "Failed to get Array length");
  return length;
}

// Built by appending: GCC 12 reports a false -Wrestrict for chains of operator+ on strings.
NodeApiError indexed_error(napi_status status, std::string_view before, std::uint32_t index,
                           std::string_view after) {
  std::string reason(before);
  reason.append("`").append(std::to_string(index)).append("`").append(after);
  return NodeApiError(status, std::move(reason));
}

NodeApiError fetch_error(napi_status status, std::uint32_t index) {
  return indexed_error(status, "Failed to get element with index ", index, "");
}

NodeApiError conversion_error(napi_status status, std::uint32_t index) {
  return indexed_error(status, "Failed to convert element with index ", index,
                       " into a UTF-8 string");
}

// Taken as UTF-16 rather than UTF-8: V8 holds a string with any character above U+00FF in
// two bytes per character, and its own conversion of such a string to UTF-8 is many times slower
// than this copy followed by the conversion on the pool.
Result<Utf16Text, NodeApiError> element_text(napi_env env, napi_value array, std::uint32_t index) {
  napi_value element = nullptr;
  napi_status status = napi_get_element(env, array, index, &element);
  if (status != napi_ok) return fetch_error(status, index);

  std::size_t length = 0;
  status = napi_get_value_string_utf16(env, element, nullptr, 0, &length);
  if (status != napi_ok) return conversion_error(status, index);
  Utf16Text text;
  // Node-API writes a terminating zero unit after the text, which the buffer size must count.
  text.units = std::make_unique_for_overwrite<char16_t[]>(length + 1);
  status = napi_get_value_string_utf16(env, element, text.units.get(), length + 1, &text.length);
  if (status != napi_ok) return conversion_error(status, index);
  return text;
}

}  // namespace

Result<std::vector<Utf16Text>, NodeApiError> read_array_texts(napi_env env, napi_value value) {
  auto length = array_length(env, value);
  if (!length) return std::move(length).error();
  // No reserve from the length: a sparse array can claim 2^32 - 1 elements that do not exist.
  std::vector<Utf16Text> texts;
  for (std::uint32_t index = 0; index < length.value(); ++index) {
    auto text = element_text(env, value, index);
    if (!text) return std::move(text).error();
    texts.push_back(std::move(text).value());
  }
  return texts;
}

}  // namespace zenvora::binding
