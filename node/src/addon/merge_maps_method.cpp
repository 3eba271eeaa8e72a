/*
 * Turns a JavaScript array of map texts into one merged instance. The texts are copied out of the
 * array and parsed into records, views of those records are merged, and the result is moved into
 * the instance. Each stage returns at its first failure, which `run_method` receives as the
 * outcome.
 */
#include "merge_maps_method.h"

#include <string>
#include <utility>
#include <vector>

#include "array_texts.h"
#include "call_info.h"
#include "method_frame.h"
#include "read_records.h"
#include "wrap_instance.h"
#include "zenvora/core/merge.h"
#include "zenvora/core/vlq_map_view.h"
#include "zenvora/record/vlq_map.h"

namespace zenvora::binding {
namespace {

// The texts are released when this returns: the records own copies of what they need.
Result<std::vector<record::VlqMap>, NodeApiError> input_records(napi_env env, napi_value argument) {
  auto texts = read_array_texts(env, argument);
  if (!texts) return std::move(texts).error();
  // An empty array stops here with an invalid-argument status, so parsing and merging get at least
  // one text.
  if (texts.value().empty()) return NodeApiError(napi_invalid_arg, "Given array is empty");
  return read_records(texts.value());
}

// The records and their views are released when this returns, before the instance is made.
Result<sourcemap::SourceMap, NodeApiError> merged_map(napi_env env, napi_value argument) {
  auto records = input_records(env, argument);
  if (!records) return std::move(records).error();
  std::vector<core::VlqMapView> views;
  views.reserve(records.value().size());
  // Bound by reference, so each view is made from the element in `records`, which outlives the
  // merge, and not from a copy that ends with the iteration.
  for (const record::VlqMap& record : records.value()) views.push_back(core::to_view(record));

  auto merged = core::merge_maps(views);
  if (!merged) return to_node_api_error(std::move(merged).error());
  return std::move(merged).value();
}

MethodResult merge_maps(napi_env env, napi_callback_info info) {
  auto call = get_call_info(env, info, 1);
  if (!call) return std::move(call).error();
  auto map = merged_map(env, call.value().argument);
  if (!map) return std::move(map).error();
  return wrap_instance(env, call.value().receiver, "mergeMaps",
                       core::NativeSourceMap{std::move(map).value(), std::nullopt});
}

}  // namespace

napi_value merge_maps_method(napi_env env, napi_callback_info info) {
  return run_method(env, [&] { return merge_maps(env, info); });
}

}  // namespace zenvora::binding
