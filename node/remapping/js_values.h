#pragma once

#include <node_api.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zenvora::remapping {

/// A JavaScript string's UTF-8 bytes in a buffer with spare bytes after them.
struct Utf8Buffer {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

/// The UTF-8 form of the string `value`, or nothing (with an exception pending) when it is no
/// string.
std::optional<Utf8Buffer> read_utf8(napi_env env, napi_value value, std::size_t padding,
                                    const char* what);

/// `value` as an owned text, or nothing (with an exception pending) when it is no string.
std::optional<std::string> read_string(napi_env env, napi_value value, const char* what);

/// A JavaScript string of `text`, or nullptr with an exception pending.
napi_value make_string(napi_env env, std::string_view text);

/// Throws a plain Error with `message`; returns nullptr for the callback to hand back.
napi_value throw_message(napi_env env, const std::string& message);

/// Whether a Node-API step failed; when it did and nothing is pending yet, throws an Error
/// naming the step.
bool failed(napi_env env, napi_status status, const char* step);

}  // namespace zenvora::remapping
