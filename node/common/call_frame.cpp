/*
 * Reads the receiver and arguments of a native call and turns failures into JavaScript exceptions.
 * Fallible steps hand back a NodeApiError instead of throwing, and finish_method converts it at
 * the end through throw_error, while exhausted memory goes through throw_out_of_memory. Both paths
 * meet in throw_status, which builds the error object.
 */
#include "call_frame.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "js_string.h"
#include "zenvora/parallel/binding_error.h"

namespace zenvora::binding {
namespace {

// Made when the module is loaded, so that reporting that memory ran out allocates nothing.
const std::string kOutOfMemoryReason = parallel::BindingError::out_of_memory().reason();

napi_value make_string(napi_env env, std::string_view text) {
  napi_value value = nullptr;
  create_string(env, text, &value);
  return value;
}

// A map index always fits a double exactly: it counts elements of a JavaScript array.
void throw_status(napi_env env, int status, std::string_view reason,
                  std::optional<std::size_t> map_index = std::nullopt) {
  napi_value code = make_string(env, status_name(status));
  napi_value message = make_string(env, reason);
  napi_value exception = nullptr;
  if (napi_create_error(env, code, message, &exception) != napi_ok) return;
  // mapIndex is extra detail: if its number cannot be made, the error is still thrown without it.
  if (map_index) {
    napi_value index = nullptr;
    if (napi_create_double(env, static_cast<double>(*map_index), &index) == napi_ok) {
      napi_set_named_property(env, exception, "mapIndex", index);
    }
  }
  napi_throw(env, exception);
}

}  // namespace

Result<CallInfo, NodeApiError> get_call_info(napi_env env, napi_callback_info info,
                                             std::size_t wanted_arguments,
                                             std::string_view failure) {
  CallInfo call;
  // Node-API fills the slots of missing arguments with undefined, so the count it writes back
  // is not needed.
  std::size_t argument_count = std::min(wanted_arguments, kMostArguments);
  // When 0 arguments are wanted the array pointer is null, and the receiver is still fetched.
  const napi_status status = napi_get_cb_info(env, info, &argument_count,
                                              argument_count > 0 ? call.arguments.data() : nullptr,
                                              &call.receiver, nullptr);
  if (status != napi_ok) return NodeApiError(status, std::string(failure));
  return call;
}

// On failure the nullptr goes back with an exception pending, so the script sees the throw and not
// a value.
napi_value finish_method(napi_env env, MethodResult outcome) {
  if (outcome) return outcome.value();
  throw_error(env, outcome.error());
  return nullptr;
}

// `step` completes the sentence: "reading the maps" gives "Node-API failed while reading the
// maps".
NodeApiError failed_step(napi_status status, std::string_view step) {
  std::string reason = "Node-API failed while ";
  reason.append(step);
  return NodeApiError(status, std::move(reason));
}

Result<void, NodeApiError> check_step(napi_status status, std::string_view step) {
  if (status != napi_ok) return failed_step(status, step);
  return {};
}

MethodResult undefined_value(napi_env env) {
  napi_value value = nullptr;
  const napi_status status = napi_get_undefined(env, &value);
  if (status != napi_ok) return NodeApiError(status, "Failed to create napi null value");
  return value;
}

void throw_error(napi_env env, const NodeApiError& error) {
  // This status means an exception is already waiting in the environment, so that one is left to
  // reach the script.
  if (error.status == static_cast<int>(napi_pending_exception)) return;
  throw_status(env, error.status, error.reason, error.map_index);
}

// Returns nullptr so that a callback can end with `return throw_out_of_memory(env)`.
napi_value throw_out_of_memory(napi_env env) noexcept {
  throw_status(env, static_cast<int>(napi_generic_failure), kOutOfMemoryReason);
  return nullptr;
}

}  // namespace zenvora::binding
