#pragma once

#include <node_api.h>

namespace zenvora::binding {

/// `toString()`: the receiver's map as a JSON source map document.
napi_value to_string_method(napi_env env, napi_callback_info info);

/// `toUrl()`: the document as a base64 "data:application/json;charset=utf-8;base64," URL.
napi_value to_url_method(napi_env env, napi_callback_info info);

/// `toComment()`: checks the receiver (reading) and returns undefined.
napi_value to_comment_method(napi_env env, napi_callback_info info);

/// `toMap()`: checks the receiver (writing) and returns undefined.
napi_value to_map_method(napi_env env, napi_callback_info info);

}  // namespace zenvora::binding
