#include "method_frame.h"

#include <memory>
#include <utility>

#include "throw_error.h"
#include "utf16_text.h"

namespace zenvora::binding {

napi_value finish_method(napi_env env, MethodResult outcome) {
  if (outcome) return outcome.value();
  throw_error(env, outcome.error());
  return nullptr;
}

MethodResult undefined_value(napi_env env) {
  napi_value value = nullptr;
  const napi_status status = napi_get_undefined(env, &value);
  if (status != napi_ok) return NodeApiError(status, "Failed to create napi null value");
  return value;
}

namespace {

// The same string as napi_create_string_utf8 makes, made faster: V8 decodes UTF-8 with
// characters beyond ASCII at a fraction of the speed of a copy, so ASCII text is handed over as
// Latin-1 (byte for byte the same) and other valid UTF-8 is decoded here and handed over as
// UTF-16. Text that is not valid UTF-8 keeps V8's own decoding and its replacements.
napi_status create_string(napi_env env, std::string_view text, napi_value* value) {
  if (is_ascii(text)) return napi_create_string_latin1(env, text.data(), text.size(), value);
  const auto units = std::make_unique_for_overwrite<char16_t[]>(text.size());
  const auto length = utf8_to_utf16(text, units.get());
  if (!length) return napi_create_string_utf8(env, text.data(), text.size(), value);
  return napi_create_string_utf16(env, units.get(), *length, value);
}

}  // namespace

MethodResult js_string(napi_env env, std::string_view text) {
  napi_value value = nullptr;
  const napi_status status = create_string(env, text, &value);
  if (status != napi_ok) {
    return NodeApiError(status, "Failed to convert native text into a JavaScript string");
  }
  return value;
}

}  // namespace zenvora::binding
