#pragma once

#include <node_api.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "node_api_error.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::binding {

/// One UTF-8 text in a buffer of `capacity` bytes, at least kJsonPadding more than `length`, so
/// that the record reader can read it in place.
struct PaddedText {
  std::unique_ptr<char[]> bytes;
  std::size_t length = 0;
  std::size_t capacity = 0;
};

/// The UTF-8 texts of the elements of the JavaScript array `value`, in order; each text ends at
/// its first zero byte. Fails on a non-array, on a failing element fetch and on a non-string
/// element, keeping Node-API's status.
Result<std::vector<PaddedText>, NodeApiError> read_array_texts(napi_env env, napi_value value);

}  // namespace zenvora::binding
