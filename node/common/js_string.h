#pragma once

// JavaScript strings in and out for both modules: the one reader, which copies a string out as
// V8 holds it (Latin-1 bytes or UTF-16 units) and converts it to UTF-8 here, and the one maker,
// which gives the same strings as napi_create_string_utf8 but faster, copied, taken over or shared
// as the text's owner allows.

#include <node_api.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "call_frame.h"
#include "utf16_text.h"
#include "zenvora/formats/input_text.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::binding {

/// Makes, once for the module in `env` (when it loads), the test that tells which strings V8
/// holds one byte per character; without it, every string is read as UTF-16.
void install_one_byte_test(napi_env env);

/// A string's text as read on the JavaScript thread: its UTF-8 form already when V8 holds it one
/// byte per character, else its UTF-16 units, which the caller converts later (on the pool).
struct ReadText {
  bool is_utf8 = false;
  formats::InputText utf8;  // when is_utf8
  Utf16Text units;          // otherwise
};

/// The text of the string `value`, each in a buffer of its own, for a caller that holds many at
/// once; the UTF-8 form is as read_utf8 gives it with `padding` and `nul`, and the caller
/// converts UTF-16 units with the same two. Node-API's status when `value` is no string.
Result<ReadText, napi_status> read_text(napi_env env, napi_value value, std::size_t padding,
                                        NulCharacter nul);

/// The UTF-8 form of the string `value` (U+0000 as `nul` says) followed by `padding` zero bytes;
/// its units are copied into one buffer kept per thread for the next read, so that reading many
/// strings asks the system for memory once. Node-API's status when `value` is no string.
Result<formats::InputText, napi_status> read_utf8(napi_env env, napi_value value,
                                                  std::size_t padding, NulCharacter nul);

/// As read_utf8 without padding, as an owned text.
Result<std::string, napi_status> read_string(napi_env env, napi_value value, NulCharacter nul);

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
