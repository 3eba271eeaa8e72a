#pragma once

// JavaScript strings made from native UTF-8 text, the same strings napi_create_string_utf8
// makes but faster, shared by both modules.

#include <node_api.h>

#include <memory>
#include <string>
#include <string_view>

namespace zenvora::binding {

/// The JavaScript string of the UTF-8 `text`, equal to what napi_create_string_utf8 makes.
napi_status create_string(napi_env env, std::string_view text, napi_value* value);

/// The same string as create_string(env, text), made without a copy where the running Node.js
/// can take a buffer of ours as the string's storage (external strings): the buffer is then
/// released when the string is collected. Copies otherwise, and for short texts.
napi_status create_string_taking(napi_env env, std::string text, napi_value* value);

/// The same string as create_string(env, text) for the ASCII `text`, which `owner` keeps alive:
/// where an external string can be made, V8 reads `text` where it is and `owner` is held until
/// the string is collected; otherwise, and for short texts, the text is copied.
napi_status create_ascii_string_sharing(napi_env env, std::shared_ptr<const void> owner,
                                        std::string_view text, napi_value* value);

}  // namespace zenvora::binding
