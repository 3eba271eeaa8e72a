/*
 * Turns an instance's record into the strings that JavaScript receives. `toString` and `toUrl`
 * both get the JSON document from one helper, and `toUrl` then wraps it in a base64 data URL.
 * `toComment` and `toMap` produce no text and only check their receiver.
 */
#include "methods.h"

#include <string>
#include <string_view>
#include <utility>

#include "call_frame.h"
#include "instance.h"
#include "js_string.h"
#include "zenvora/chain/base64.h"
#include "zenvora/chain/pipeline.h"

namespace zenvora::binding {
namespace {

constexpr std::string_view kDataUrlPrefix = "data:application/json;charset=utf-8;base64,";

Result<std::string, NodeApiError> receiver_document(napi_env env, napi_callback_info info) {
  ZV_ASSIGN_OR_RETURN(auto call, get_call_info(env, info, 0));
  // Asks for writing access because encoding changes the record, even though the JavaScript caller
  // only reads.
  ZV_ASSIGN_OR_RETURN(auto instance, find_record(env, call.receiver, RecordAccess::Writing));
  auto document = chain::encode_document(instance->record);
  // After the first call the record holds the encoded map instead of the decoded one.
  instance->report_size();
  // Tested after the size report, so the engine's figure follows the record even if encoding
  // failed.
  if (!document) return to_node_api_error(std::move(document).error());
  return std::move(document).value();
}

// Takes the document by value so that it is released before the URL becomes a JavaScript string.
std::string to_data_url(std::string document) {
  std::string url;
  // Reserves prefix and payload together to avoid regrowth: a 9-byte document needs 43 + 12 = 55
  // characters.
  url.reserve(kDataUrlPrefix.size() + chain::base64_encoded_length(document.size()));
  url.append(kDataUrlPrefix);
  chain::append_base64(document, url);
  return url;
}

// `access` changes only the failure text: "shared reference" for `toComment`, "exclusive
// reference" for `toMap`. The record found is discarded.
MethodResult check_receiver(napi_env env, napi_callback_info info, RecordAccess access) {
  ZV_ASSIGN_OR_RETURN(auto call, get_call_info(env, info, 0));
  ZV_TRY(find_record(env, call.receiver, access));
  return undefined_value(env);
}

}  // namespace

napi_value to_string_method(napi_env env, napi_callback_info info) {
  return run_method(env, [&]() -> MethodResult {
    ZV_ASSIGN_OR_RETURN(auto document, receiver_document(env, info));
    return js_string_taking(env, std::move(document));
  });
}

napi_value to_url_method(napi_env env, napi_callback_info info) {
  return run_method(env, [&]() -> MethodResult {
    ZV_ASSIGN_OR_RETURN(auto document, receiver_document(env, info));
    return js_string_taking(env, to_data_url(std::move(document)));
  });
}

napi_value to_comment_method(napi_env env, napi_callback_info info) {
  return run_method(env, [&] { return check_receiver(env, info, RecordAccess::Reading); });
}

napi_value to_map_method(napi_env env, napi_callback_info info) {
  return run_method(env, [&] { return check_receiver(env, info, RecordAccess::Writing); });
}

}  // namespace zenvora::binding
