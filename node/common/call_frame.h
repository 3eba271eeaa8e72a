#pragma once

// The frame every method callback runs in: its receiver and argument, the value or error its
// work gives back, and the one place where an error becomes a JavaScript exception.

#include <node_api.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "node_api_error.h"
#include "zenvora/parallel/out_of_memory.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::binding {

/// The most arguments a method reads.
inline constexpr std::size_t kMostArguments = 4;

/// What a method callback works on: its receiver (`this`) and its arguments
/// (`undefined` each when missing, nullptr beyond the ones asked for).
struct CallInfo {
  napi_value receiver = nullptr;
  std::array<napi_value, kMostArguments> arguments{};

  /// The first argument.
  napi_value argument() const noexcept { return arguments[0]; }
};

/// Fetches the receiver and the first `wanted_arguments` (at most kMostArguments) arguments of a
/// callback; further arguments are ignored. Fails with Node-API's status and `failure`.
Result<CallInfo, NodeApiError> get_call_info(
    napi_env env, napi_callback_info info, std::size_t wanted_arguments,
    std::string_view failure = "Failed to initialize napi function call.");

/// What a method's work gives its callback: the value to return, or the error to throw.
using MethodResult = Result<napi_value, NodeApiError>;

/// Ends a method callback: returns the value, or throws the error and returns no value.
napi_value finish_method(napi_env env, MethodResult outcome);

/// Node-API's `status` as the failure of `step`: "Node-API failed while " + step.
NodeApiError failed_step(napi_status status, std::string_view step);

/// Nothing when `status` is napi_ok, else failed_step(status, step).
Result<void, NodeApiError> check_step(napi_status status, std::string_view step);

/// JavaScript `undefined`, or Node-API's status with "Failed to create napi null value".
MethodResult undefined_value(napi_env env);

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
