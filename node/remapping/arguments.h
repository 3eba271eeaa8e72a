#pragma once

// How the remapping entry's methods read their arguments and word what they refuse.

#include <node_api.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "call_frame.h"
#include "node_api_error.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::remapping {

/// An argument the entry refuses: an InvalidArg error with `message`.
binding::NodeApiError refused(std::string_view message);

/// The receiver and the first `count` arguments of a call.
Result<binding::CallInfo, binding::NodeApiError> call_info(napi_env env, napi_callback_info info,
                                                           std::size_t count);

/// The string `value` as UTF-8 text, every U+0000 kept as @jridgewell/remapping keeps it;
/// refused as "<what> is not a string" when it is none.
Result<std::string, binding::NodeApiError> read_text(napi_env env, napi_value value,
                                                     std::string_view what);

}  // namespace zenvora::remapping
