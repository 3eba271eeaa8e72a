/*
 * Reads a call's receiver, arguments and texts for the methods of this entry, passing a failure on
 * as an error value and throwing nothing into JavaScript itself.
 */
#include "arguments.h"

#include <utility>

#include "js_string.h"

namespace zenvora::remapping {

binding::NodeApiError refused(std::string_view message) {
  return binding::NodeApiError(napi_invalid_arg, std::string(message));
}

Result<binding::CallInfo, binding::NodeApiError> call_info(napi_env env, napi_callback_info info,
                                                           std::size_t count) {
  return binding::get_call_info(env, info, count, "Node-API failed while reading the arguments");
}

Result<std::string, binding::NodeApiError> read_text(napi_env env, napi_value value,
                                                     std::string_view what) {
  auto text = binding::read_string(env, value, binding::NulCharacter::kKept);
  if (!text) {
    // With `what` as "a content" the message becomes "a content is not a string".
    std::string message(what);
    message.append(" is not a string");
    // `refused` copies the message, so this local string may end here.
    return refused(message);
  }
  return std::move(text).value();
}

}  // namespace zenvora::remapping
