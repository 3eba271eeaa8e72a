#pragma once

#include <node_api.h>

#include "node_api_error.h"

namespace zenvora::binding {

/// Throws `error` as a JavaScript Error with `message` = reason and `code` = the status name;
/// a PendingException error is dropped so that the exception already pending reaches the caller.
void throw_error(napi_env env, const NodeApiError& error);

/// Throws the GenericFailure "[Zenvora-SourceMap] Out of memory" without allocating native
/// memory, unless an exception is pending already, and returns no value.
napi_value throw_out_of_memory(napi_env env) noexcept;

}  // namespace zenvora::binding
