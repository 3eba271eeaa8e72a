#pragma once

#include <node_api.h>

#include <cstddef>

#include "node_api_error.h"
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

}  // namespace zenvora::binding
