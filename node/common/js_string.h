#pragma once

// The one maker of JavaScript strings from native UTF-8 text for both modules: the same strings
// napi_create_string_utf8 makes, but faster, copied, taken over or shared as the text's owner
// allows.

#include <node_api.h>

#include <memory>
#include <string>
#include <string_view>

#include "call_frame.h"

namespace zenvora::binding {

/// The JavaScript string of the UTF-8 `text`, equal to what napi_create_string_utf8 makes; the
/// status form that the error path uses (it allocates nothing for ASCII text).
napi_status create_string(napi_env env, std::string_view text, napi_value* value);

/// The reason of a string that cannot be made (V8 refuses one past its length limit), unless the
/// caller words it otherwise.
inline constexpr std::string_view kStringFailure =
    "Failed to convert native text into a JavaScript string";

/// The JavaScript string of the UTF-8 `text`, or Node-API's status with `failure`.
MethodResult js_string(napi_env env, std::string_view text,
                       std::string_view failure = kStringFailure);

/// The same string as js_string(env, text), made without a copy where the running Node.js can
/// take a buffer of ours as the string's storage (external strings): the buffer is then released
/// when the string is collected. Copies otherwise, and for short texts.
MethodResult js_string_taking(napi_env env, std::string text,
                              std::string_view failure = kStringFailure);

/// The same string as js_string(env, text) for the ASCII `text`, which `owner` keeps alive:
/// where an external string can be made, V8 reads `text` where it is and `owner` is held until
/// the string is collected; otherwise, and for short texts, the text is copied.
MethodResult js_string_sharing(napi_env env, std::shared_ptr<const void> owner,
                               std::string_view text, std::string_view failure = kStringFailure);

}  // namespace zenvora::binding
