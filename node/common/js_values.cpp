#include "js_values.h"

#include <string>

#include "js_string.h"

namespace zenvora::binding {

NodeApiError failed_step(napi_status status, std::string_view step) {
  std::string reason = "Node-API failed while ";
  reason.append(step);
  return NodeApiError(status, std::move(reason));
}

Result<void, NodeApiError> check_step(napi_status status, std::string_view step) {
  if (status != napi_ok) return failed_step(status, step);
  return {};
}

napi_value null_value(napi_env env) noexcept {
  napi_value null = nullptr;
  napi_get_null(env, &null);
  return null;
}

MethodResult make_array(napi_env env, std::initializer_list<MethodResult> values) {
  return make_array(env, values.size(), [&](std::size_t i) { return values.begin()[i]; });
}

MethodResult js_number(napi_env env, std::uint32_t number) {
  napi_value value = nullptr;
  ZV_TRY(check_step(napi_create_uint32(env, number, &value), "making a number"));
  return value;
}

MethodResult string_or_undefined(napi_env env, std::optional<std::string_view> text) {
  if (text) return js_string(env, *text, kStepStringFailure);
  return undefined_value(env);
}

MethodResult string_array(napi_env env, const std::vector<std::string_view>& texts) {
  return make_array(env, texts.size(),
                    [&](std::size_t i) { return js_string(env, texts[i], kStepStringFailure); });
}

MethodResult nullable_string_array(napi_env env,
                                   const std::vector<std::optional<std::string_view>>& texts) {
  return make_array(env, texts.size(), [&](std::size_t i) -> MethodResult {
    if (!texts[i]) return null_value(env);
    return js_string(env, *texts[i], kStepStringFailure);
  });
}

}  // namespace zenvora::binding
