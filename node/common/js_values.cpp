/*
 * Moves small values between JavaScript and C++: array lengths and elements, type checks and
 * tagged pointers on the way in, numbers, strings, null and arrays on the way out. Calls that can
 * fail return a Result carrying the Node-API status and a reason, while the noexcept ones fold
 * failure into a plain fallback value. The string builders all go through js_string, and the
 * string lists add make_array on top.
 */
#include "js_values.h"

#include <cstring>
#include <string>

#ifdef __wasm__
#include <emnapi.h>
#endif

#include "js_string.h"

namespace zenvora::binding {

Result<std::uint32_t, NodeApiError> array_length(napi_env env, napi_value value,
                                                 std::string_view not_array) {
  bool is_array = false;
  napi_status status = napi_is_array(env, value, &is_array);
  if (status != napi_ok) return NodeApiError(status, "Failed to check given napi value is array");
  if (!is_array) return NodeApiError(napi_invalid_arg, std::string(not_array));
  std::uint32_t length = 0;
  status = napi_get_array_length(env, value, &length);
  if (status != napi_ok) return NodeApiError(status, "Failed to get Array length");
  return length;
}

MethodResult array_element(napi_env env, napi_value array, std::uint32_t index) {
  napi_value value = nullptr;
  // An index past the end is no failure: JavaScript gives undefined there, and so does this.
  ZV_TRY(check_step(napi_get_element(env, array, index, &value), "reading an array element"));
  return value;
}

napi_valuetype type_of(napi_env env, napi_value value) noexcept {
  // Stays the answer when napi_typeof fails, so a failure reads as undefined.
  napi_valuetype type = napi_undefined;
  napi_typeof(env, value, &type);
  return type;
}

void* tagged_external(napi_env env, napi_value value, const napi_type_tag& tag) noexcept {
  bool tagged = false;
  void* data = nullptr;
  // The tag is checked before the pointer is read, so an external made elsewhere, or a value that
  // is no object, gives nullptr and the caller may cast the result to the tag's type.
  if (napi_check_object_type_tag(env, value, &tag, &tagged) != napi_ok || !tagged ||
      napi_get_value_external(env, value, &data) != napi_ok) {
    return nullptr;
  }
  return data;
}

napi_value null_value(napi_env env) noexcept {
  napi_value null = nullptr;
  napi_get_null(env, &null);
  return null;
}

MethodResult make_array(napi_env env, std::initializer_list<MethodResult> values) {
  // The elements were all made before this call, so a failed one is only handed on here.
  return make_array(env, values.size(), [&](std::size_t i) { return values.begin()[i]; });
}

MethodResult js_number(napi_env env, std::uint32_t number) {
  napi_value value = nullptr;
  ZV_TRY(check_step(napi_create_uint32(env, number, &value), "making a number"));
  return value;
}

MethodResult uint32_array(napi_env env, std::span<const std::uint32_t> values) {
  void* data = nullptr;
  napi_value buffer = nullptr;
  napi_value array = nullptr;
  // `data` points into the ArrayBuffer's own storage and is not freed here; three numbers take 12
  // bytes.
  ZV_TRY(check_step(napi_create_arraybuffer(env, values.size_bytes(), &data, &buffer),
                    "making an ArrayBuffer"));
  ZV_TRY(
      check_step(napi_create_typedarray(env, napi_uint32_array, values.size(), buffer, 0, &array),
                 "making a Uint32Array"));
  // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!values.empty()) std::memcpy(data, values.data(), values.size_bytes());
#ifdef __wasm__
  // emnapi's ArrayBuffer is JavaScript's own memory, apart from the module's: the bytes written
  // at `data` are copied over.
  if (!values.empty()) {
    ZV_TRY(check_step(emnapi_sync_memory(env, false, &buffer, 0, NAPI_AUTO_LENGTH),
                      "copying to an ArrayBuffer"));
  }
#endif
  return array;
}

MethodResult string_or_undefined(napi_env env, std::optional<std::string_view> text) {
  // An empty text that is present still gives "", not undefined.
  if (text) return js_string(env, *text, kStepStringFailure);
  return undefined_value(env);
}

MethodResult string_array(napi_env env, const std::vector<std::string_view>& texts) {
  return make_array(env, texts.size(),
                    [&](std::size_t i) { return js_string(env, texts[i], kStepStringFailure); });
}

MethodResult nullable_string_array(napi_env env,
                                   const std::vector<std::optional<std::string_view>>& texts) {
  // The return type is spelled out because the two returns differ in type, napi_value and
  // MethodResult.
  return make_array(env, texts.size(), [&](std::size_t i) -> MethodResult {
    if (!texts[i]) return null_value(env);
    return js_string(env, *texts[i], kStepStringFailure);
  });
}

}  // namespace zenvora::binding
