#pragma once

#include <node_api.h>

namespace zenvora::binding {

/// `SourceMap.mergeMaps(texts)`: reads an array of input map texts (the last step of the chain
/// first) and returns a new instance holding their composition.
napi_value merge_maps_method(napi_env env, napi_callback_info info);

}  // namespace zenvora::binding
