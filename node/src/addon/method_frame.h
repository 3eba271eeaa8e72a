#pragma once

#include <node_api.h>

#include <string_view>

#include "node_api_error.h"
#include "throw_error.h"
#include "zenvora/core/out_of_memory.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::binding {

/// What a method's work gives its callback: the value to return, or the error to throw.
using MethodResult = Result<napi_value, NodeApiError>;

/// Ends a method callback: returns the value, or throws the error and returns no value.
napi_value finish_method(napi_env env, MethodResult outcome);

/// The whole of a method callback: runs `work` (giving a MethodResult) and ends as
/// finish_method does, or, when memory runs out on the way, throws the GenericFailure
/// "[Zenvora-SourceMap] Out of memory" and returns no value.
template <class Work>
napi_value run_method(napi_env env, Work&& work) {
  return core::on_out_of_memory([&] { return finish_method(env, work()); },
                                [&] { return throw_out_of_memory(env); });
}

/// JavaScript `undefined`, or Node-API's status with "Failed to create napi null value".
MethodResult undefined_value(napi_env env);

/// A JavaScript string of the UTF-8 `text`, or Node-API's status with a fixed reason.
MethodResult js_string(napi_env env, std::string_view text);

}  // namespace zenvora::binding
