/*
 * Turns a status and a reason into a JavaScript Error and leaves it pending in the environment.
 * Both entry points end in throw_status, which ignores its own failures because there is no
 * further channel to report them on.
 */
#include "throw_error.h"

#include <string>
#include <string_view>

#include "zenvora/core/binding_error.h"

namespace zenvora::binding {
namespace {

// Made when the module is loaded, so that reporting that memory ran out allocates nothing.
const std::string kOutOfMemoryReason = core::BindingError::out_of_memory().reason();

napi_value make_string(napi_env env, std::string_view text) {
  napi_value value = nullptr;
  napi_create_string_utf8(env, text.data(), text.size(), &value);
  return value;
}

void throw_status(napi_env env, int status, std::string_view reason) {
  napi_value code = make_string(env, status_name(status));
  napi_value message = make_string(env, reason);
  napi_value exception = nullptr;
  // If the message string could not be made, it is still null and this call fails, so nothing is
  // thrown.
  if (napi_create_error(env, code, message, &exception) != napi_ok) return;
  napi_throw(env, exception);
}

}  // namespace

void throw_error(napi_env env, const NodeApiError& error) {
  if (error.status == static_cast<int>(napi_pending_exception)) return;
  throw_status(env, error.status, error.reason);
}

napi_value throw_out_of_memory(napi_env env) noexcept {
  throw_status(env, static_cast<int>(napi_generic_failure), kOutOfMemoryReason);
  return nullptr;
}

}  // namespace zenvora::binding
