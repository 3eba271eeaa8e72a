#pragma once

#include <node_api.h>

namespace zenvora::binding {

/// `toExternalSourcemap()`: an external value whose payload points at the receiver's record.
napi_value to_external_sourcemap_method(napi_env env, napi_callback_info info);

/// `SourceMap.newFromExternalSourcemap(external)`: a new instance holding an independent copy
/// of the record that a `toExternalSourcemap` payload points at.
napi_value new_from_external_sourcemap_method(napi_env env, napi_callback_info info);

}  // namespace zenvora::binding
