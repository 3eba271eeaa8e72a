#pragma once

// JavaScript values other than strings, read from a method's arguments and made for its result
// (arrays, numbers, and the strings of js_string.h in them).

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "call_frame.h"
#include "node_api_error.h"

namespace zenvora::binding {

/// The reason of a string in these values that cannot be made.
inline constexpr std::string_view kStepStringFailure = "Node-API failed while making a string";

/// The length of the JavaScript array `value`: an InvalidArg error with `not_array` when it is
/// no array, Node-API's status with a fixed reason when the check or the length fails.
Result<std::uint32_t, NodeApiError> array_length(napi_env env, napi_value value,
                                                 std::string_view not_array);

/// Element `index` of `array`, or Node-API's status as "reading an array element" failed.
MethodResult array_element(napi_env env, napi_value array, std::uint32_t index);

/// The type of `value`.
napi_valuetype type_of(napi_env env, napi_value value) noexcept;

/// The data behind `value` when it is an external tagged with `tag`, nullptr for any other value.
void* tagged_external(napi_env env, napi_value value, const napi_type_tag& tag) noexcept;

/// JavaScript `null`.
napi_value null_value(napi_env env) noexcept;

/// A JavaScript array of `count` elements, element i made by `make(i)` (giving a MethodResult);
/// the first failure when any of them cannot be made.
template <class Make>
MethodResult make_array(napi_env env, std::size_t count, Make make) {
  napi_value array = nullptr;
  ZV_TRY(check_step(napi_create_array_with_length(env, count, &array), "making an array"));
  for (std::size_t i = 0; i < count; ++i) {
    ZV_ASSIGN_OR_RETURN(napi_value element, make(i));
    ZV_TRY(check_step(napi_set_element(env, array, static_cast<std::uint32_t>(i), element),
                      "filling an array"));
  }
  return array;
}

/// A JavaScript array of `values`; the first failure among them, in order, when one failed.
MethodResult make_array(napi_env env, std::initializer_list<MethodResult> values);

/// A JavaScript number.
MethodResult js_number(napi_env env, std::uint32_t number);

/// A Uint32Array holding a copy of `values`.
MethodResult uint32_array(napi_env env, std::span<const std::uint32_t> values);

/// `text` as a JavaScript string, or undefined when there is none.
MethodResult string_or_undefined(napi_env env, std::optional<std::string_view> text);

/// A JavaScript array of `texts`.
MethodResult string_array(napi_env env, const std::vector<std::string_view>& texts);

/// A JavaScript array of `texts`, null where one has no text.
MethodResult nullable_string_array(napi_env env,
                                   const std::vector<std::optional<std::string_view>>& texts);

}  // namespace zenvora::binding
