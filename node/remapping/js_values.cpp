#include "js_values.h"

namespace zenvora::remapping {

std::optional<Utf8Buffer> read_utf8(napi_env env, napi_value value, std::size_t padding,
                                    const char* what) {
  std::size_t length = 0;
  if (napi_get_value_string_utf8(env, value, nullptr, 0, &length) != napi_ok) {
    throw_message(env, std::string(what) + " is not a string");
    return std::nullopt;
  }
  Utf8Buffer buffer;
  // Node-API writes a terminating zero after the text; the padding covers it.
  buffer.capacity = length + 1 + padding;
  buffer.bytes = std::make_unique_for_overwrite<char[]>(buffer.capacity);
  if (failed(env,
             napi_get_value_string_utf8(env, value, buffer.bytes.get(), length + 1, &buffer.size),
             "reading a string")) {
    return std::nullopt;
  }
  return buffer;
}

std::optional<std::string> read_string(napi_env env, napi_value value, const char* what) {
  auto buffer = read_utf8(env, value, 0, what);
  if (!buffer) return std::nullopt;
  return std::string(buffer->bytes.get(), buffer->size);
}

napi_value make_string(napi_env env, std::string_view text) {
  napi_value result = nullptr;
  if (failed(env, napi_create_string_utf8(env, text.data(), text.size(), &result),
             "making a string")) {
    return nullptr;
  }
  return result;
}

napi_value throw_message(napi_env env, const std::string& message) {
  napi_throw_error(env, nullptr, message.c_str());
  return nullptr;
}

bool failed(napi_env env, napi_status status, const char* step) {
  if (status == napi_ok) return false;
  bool pending = false;
  napi_is_exception_pending(env, &pending);
  if (!pending) throw_message(env, std::string("Node-API failed while ") + step);
  return true;
}

}  // namespace zenvora::remapping
