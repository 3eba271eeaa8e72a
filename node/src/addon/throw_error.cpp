#include "throw_error.h"

#include <string_view>

namespace zenvora::binding {
namespace {

napi_value make_string(napi_env env, std::string_view text) {
  napi_value value = nullptr;
  napi_create_string_utf8(env, text.data(), text.size(), &value);
  return value;
}

}  // namespace

void throw_error(napi_env env, const NodeApiError& error) {
  if (error.status == static_cast<int>(napi_pending_exception)) return;
  napi_value code = make_string(env, status_name(error.status));
  napi_value message = make_string(env, error.reason);
  napi_value exception = nullptr;
  if (napi_create_error(env, code, message, &exception) != napi_ok) return;
  napi_throw(env, exception);
}

}  // namespace zenvora::binding
