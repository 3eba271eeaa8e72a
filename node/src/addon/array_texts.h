#pragma once

#include <node_api.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "node_api_error.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::binding {

/// The UTF-16 code units of one JavaScript string, copied out as V8 holds them (a near copy
/// for both of V8's string forms); `read_records` turns them into UTF-8 on the thread pool.
struct Utf16Text {
  std::unique_ptr<char16_t[]> units;
  std::size_t length = 0;
};

/// The texts of the elements of the JavaScript array `value`, in order. Fails on a non-array,
/// on a failing element fetch and on a non-string element, keeping Node-API's status.
Result<std::vector<Utf16Text>, NodeApiError> read_array_texts(napi_env env, napi_value value);

}  // namespace zenvora::binding
