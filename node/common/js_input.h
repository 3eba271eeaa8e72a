#pragma once

// JavaScript values read by both modules: array lengths, and strings, every one of them through
// one reader that copies the string's UTF-16 units out and converts them to UTF-8 here.

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "node_api_error.h"
#include "utf16_text.h"
#include "zenvora/chain/pipeline.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::binding {

/// The length of the JavaScript array `value`: an InvalidArg error with `not_array` when it is
/// no array, Node-API's status with a fixed reason when the check or the length fails.
Result<std::uint32_t, NodeApiError> array_length(napi_env env, napi_value value,
                                                 std::string_view not_array);

/// The UTF-16 units of the string `value` in a buffer of its own, for a caller that holds many
/// at once; Node-API's status when `value` is no string.
Result<Utf16Text, napi_status> read_utf16(napi_env env, napi_value value);

/// The UTF-8 form of the string `value` (U+0000 as `nul` says) followed by `padding` zero bytes;
/// its units are copied into one buffer kept per thread for the next read, so that reading many
/// strings asks the system for memory once. Node-API's status when `value` is no string.
Result<chain::InputText, napi_status> read_utf8(napi_env env, napi_value value, std::size_t padding,
                                                NulCharacter nul);

/// As read_utf8 without padding, as an owned text.
Result<std::string, napi_status> read_string(napi_env env, napi_value value, NulCharacter nul);

}  // namespace zenvora::binding
