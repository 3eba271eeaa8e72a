#pragma once

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zenvora/parallel/out_of_memory.h"

namespace zenvora::remapping {

/// A JavaScript string's UTF-8 bytes in a buffer with spare bytes after them.
struct Utf8Buffer {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

/// The UTF-8 form of the string `value`, every U+0000 kept, or nothing (with an exception
/// pending) when it is no string.
std::optional<Utf8Buffer> read_utf8(napi_env env, napi_value value, std::size_t padding,
                                    const char* what);

/// `value` as an owned text, or nothing (with an exception pending) when it is no string.
std::optional<std::string> read_string(napi_env env, napi_value value, const char* what);

/// A JavaScript string of `text`, or nullptr with an exception pending.
napi_value make_string(napi_env env, std::string_view text);

/// Sets `argument` to the call's first argument (undefined when there is none); false, with an
/// exception pending, when the arguments cannot be read.
bool first_argument(napi_env env, napi_callback_info info, napi_value& argument);

/// Whether a Node-API step failed; when it did and nothing is pending yet, throws an Error
/// naming the step.
bool failed(napi_env env, napi_status status, const char* step);

/// A JavaScript array of `count` elements, element i made by `make(i)`; nullptr (with an
/// exception pending) when any of them cannot be made.
template <class Make>
napi_value make_array(napi_env env, std::size_t count, Make make) {
  napi_value array = nullptr;
  if (failed(env, napi_create_array_with_length(env, count, &array), "making an array")) {
    return nullptr;
  }
  for (std::size_t i = 0; i < count; ++i) {
    napi_value element = make(i);
    if (element == nullptr ||
        failed(env, napi_set_element(env, array, static_cast<uint32_t>(i), element),
               "filling an array")) {
      return nullptr;
    }
  }
  return array;
}

/// A JavaScript array of `values`; nullptr when one of them is nullptr.
napi_value make_array(napi_env env, std::initializer_list<napi_value> values);

/// `text` as a JavaScript string, or undefined when there is none.
napi_value optional_string(napi_env env, std::optional<std::string_view> text);

/// A JavaScript array of `texts`, null where one has no text; nullptr (with an exception pending)
/// when it cannot be made.
napi_value nullable_strings(napi_env env,
                            const std::vector<std::optional<std::string_view>>& texts);

/// Throws the GenericFailure "[Zenvora-SourceMap] Out of memory" that mergeMaps throws, unless
/// an exception is pending already; returns nullptr for the callback to hand back.
napi_value throw_out_of_memory(napi_env env) noexcept;

/// Runs a method's `work`, throwing the out-of-memory Error when memory runs out, so that an
/// allocation failure never leaves the callback.
template <class Work>
napi_value run_method(napi_env env, Work&& work) {
  return parallel::on_out_of_memory(work, [env] { return throw_out_of_memory(env); });
}

/// Throws a plain Error with `message`; returns nullptr for the callback to hand back.
napi_value throw_message(napi_env env, const std::string& message);

}  // namespace zenvora::remapping
