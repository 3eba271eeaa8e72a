#include "methods.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "call_frame.h"
#include "instance.h"
#include "js_string.h"
#include "js_values.h"
#include "utf16_text.h"
#include "zenvora/chain/pipeline.h"
#include "zenvora/formats/input_text.h"
#include "zenvora/formats/vlq_map.h"

namespace zenvora::binding {
namespace {

// Built by appending: GCC 12 reports a false -Wrestrict for chains of operator+ on strings.
NodeApiError indexed_error(napi_status status, std::string_view before, std::uint32_t index,
                           std::string_view after) {
  std::string reason(before);
  reason.append("`").append(std::to_string(index)).append("`").append(after);
  return NodeApiError(status, std::move(reason), index);
}

NodeApiError fetch_error(napi_status status, std::uint32_t index) {
  return indexed_error(status, "Failed to get element with index ", index, "");
}

NodeApiError conversion_error(napi_status status, std::uint32_t index) {
  return indexed_error(status, "Failed to convert element with index ", index,
                       " into a UTF-8 string");
}

Result<ReadText, NodeApiError> element_text(napi_env env, napi_value array, std::uint32_t index) {
  napi_value element = nullptr;
  const napi_status status = napi_get_element(env, array, index, &element);
  if (status != napi_ok) return fetch_error(status, index);
  auto text = read_text(env, element, formats::kJsonPadding, NulCharacter::kEndsText);
  if (!text) return conversion_error(text.error(), index);
  return std::move(text).value();
}

// The texts of the elements of the JavaScript array `value`, in order. Fails on a non-array,
// on a failing element fetch and on a non-string element, keeping Node-API's status.
Result<std::vector<ReadText>, NodeApiError> read_array_texts(napi_env env, napi_value value) {
  ZV_ASSIGN_OR_RETURN(auto length, array_length(env, value, "Given napi value is not an array"));
  // No reserve from the length: a sparse array can claim 2^32 - 1 elements that do not exist.
  std::vector<ReadText> texts;
  for (std::uint32_t index = 0; index < length; ++index) {
    ZV_ASSIGN_OR_RETURN(auto text, element_text(env, value, index));
    texts.push_back(std::move(text));
  }
  return texts;
}

/// The characters of a text as read, a measure of the work of reading it.
std::size_t character_count(const ReadText& text) {
  return text.is_utf8 ? text.utf8.length : text.units.length;
}

/// The UTF-8 form of a text as read, converted here when it was read as UTF-16 units, which are
/// released once converted.
formats::InputText take_utf8(ReadText& text) {
  if (text.is_utf8) return std::move(text.utf8);
  formats::InputText utf8 = to_padded_utf8(text.units.units(), formats::kJsonPadding);
  text.units.block.reset();
  return utf8;
}

// Stages 1 and 2: the texts are taken and read on the pool, each UTF-16 copy released once
// converted; when this returns only the records remain, owning copies of what they need.
Result<std::vector<formats::VlqMap>, NodeApiError> input_records(napi_env env,
                                                                 napi_value argument) {
  ZV_ASSIGN_OR_RETURN(auto texts, read_array_texts(env, argument));
  if (texts.empty()) return NodeApiError(napi_invalid_arg, "Given array is empty");
  std::size_t total_characters = 0;
  for (const ReadText& text : texts) total_characters += character_count(text);
  auto records = chain::read_records(
      texts.size(), [&texts](std::size_t index) { return take_utf8(texts[index]); },
      total_characters);
  if (!records) return to_node_api_error(std::move(records).error());
  return std::move(records).value();
}

// Stages 3 and 4: the records and their views are released when this returns, before the
// instance is made.
Result<sourcemap::SourceMap, NodeApiError> merged_map(napi_env env, napi_value argument) {
  ZV_ASSIGN_OR_RETURN(auto records, input_records(env, argument));
  // The records are not read again, so the maps take their contents over.
  const std::vector<parallel::VlqMapView> views = chain::to_views_taking_contents(records);
  auto maps = chain::build_maps(views);
  if (!maps) return to_node_api_error(std::move(maps).error());
  auto merged = chain::compose_chain(std::move(maps).value());
  if (!merged) return to_node_api_error(std::move(merged).error());
  return std::move(merged).value();
}

MethodResult merge_maps(napi_env env, napi_callback_info info) {
  ZV_ASSIGN_OR_RETURN(auto call, get_call_info(env, info, 1));
  ZV_ASSIGN_OR_RETURN(auto map, merged_map(env, call.argument()));
  return wrap_instance(env, call.receiver, "mergeMaps",
                       chain::NativeSourceMap{std::move(map), std::nullopt});
}

}  // namespace

napi_value merge_maps_method(napi_env env, napi_callback_info info) {
  return run_method(env, [&] { return merge_maps(env, info); });
}

}  // namespace zenvora::binding
