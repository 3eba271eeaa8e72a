#include "method_frame.h"

#include <utility>

#include "throw_error.h"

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

MethodResult js_string(napi_env env, std::string_view text) {
  napi_value value = nullptr;
  const napi_status status = napi_create_string_utf8(env, text.data(), text.size(), &value);
  if (status != napi_ok) {
    return NodeApiError(status, "Failed to convert native text into a JavaScript string");
  }
  return value;
}

}  // namespace zenvora::binding
