#pragma once

// The callbacks of the `SourceMap` class, one group per file: merge_maps.cpp, output.cpp and
// external.cpp.

#include <node_api.h>

namespace zenvora::binding {

/// `SourceMap.mergeMaps(texts)`: reads an array of input map texts (the last step of the chain
/// first) and returns a new instance holding their composition.
napi_value merge_maps_method(napi_env env, napi_callback_info info);

/// `toString()`: the receiver's map as a JSON source map document.
napi_value to_string_method(napi_env env, napi_callback_info info);

/// `toUrl()`: the document as a base64 "data:application/json;charset=utf-8;base64," URL.
napi_value to_url_method(napi_env env, napi_callback_info info);

/// `toComment()`: checks the receiver (reading) and returns undefined.
napi_value to_comment_method(napi_env env, napi_callback_info info);

/// `toMap()`: checks the receiver (writing) and returns undefined.
napi_value to_map_method(napi_env env, napi_callback_info info);

/// `toExternalSourcemap()`: an external value whose payload points at the receiver's record.
napi_value to_external_sourcemap_method(napi_env env, napi_callback_info info);

/// `SourceMap.newFromExternalSourcemap(external)`: a new instance holding an independent copy
/// of the record that a `toExternalSourcemap` payload points at.
napi_value new_from_external_sourcemap_method(napi_env env, napi_callback_info info);

}  // namespace zenvora::binding
