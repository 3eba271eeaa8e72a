#pragma once

// The frame every method callback runs in: its receiver and argument, the value or error its
// work gives back, and the one place where an error becomes a JavaScript exception.

#include <node_api.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "node_api_error.h"
#include "zenvora/parallel/out_of_memory.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::binding {

/// What a method callback works on: its environment, its receiver (`this`) and its first
/// argument (`undefined` when missing, nullptr when no argument was asked for).
struct CallInfo {
  napi_env env = nullptr;
  napi_value receiver = nullptr;
  napi_value argument = nullptr;
};

/// Fetches the receiver and up to `wanted_arguments` (0 or 1) arguments of a callback; further
/// arguments are ignored. Fails with Node-API's status.
Result<CallInfo, NodeApiError> get_call_info(napi_env env, napi_callback_info info,
                                             std::size_t wanted_arguments);

/// What a method's work gives its callback: the value to return, or the error to throw.
using MethodResult = Result<napi_value, NodeApiError>;

/// Ends a method callback: returns the value, or throws the error and returns no value.
napi_value finish_method(napi_env env, MethodResult outcome);

/// JavaScript `undefined`, or Node-API's status with "Failed to create napi null value".
MethodResult undefined_value(napi_env env);

/// A JavaScript string of the UTF-8 `text`, or Node-API's status with a fixed reason.
MethodResult js_string(napi_env env, std::string_view text);

/// The same JavaScript string as js_string(env, text), made without a copy where the running
/// Node.js can take a buffer of ours as the string's storage (external strings); the buffer is
/// then released when the string is collected. Falls back to js_string otherwise.
MethodResult js_string_taking(napi_env env, std::string text);

/// Throws `error` as a JavaScript Error with `message` = reason, `code` = the status name and,
/// when the error names a map, `mapIndex` = its index (a number);
/// a PendingException error is dropped so that the exception already pending reaches the caller.
void throw_error(napi_env env, const NodeApiError& error);

/// Throws the GenericFailure "[Zenvora-SourceMap] Out of memory" without allocating native
/// memory, unless an exception is pending already, and returns no value.
napi_value throw_out_of_memory(napi_env env) noexcept;

/// The whole of a method callback: runs `work` (giving a MethodResult) and ends as
/// finish_method does, or, when memory runs out on the way, throws as throw_out_of_memory does.
template <class Work>
napi_value run_method(napi_env env, Work&& work) {
  return parallel::on_out_of_memory([&] { return finish_method(env, work()); },
                                    [&] { return throw_out_of_memory(env); });
}

}  // namespace zenvora::binding
