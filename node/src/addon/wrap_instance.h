#pragma once

#include <node_api.h>

#include <string_view>

#include "node_api_error.h"
#include "zenvora/core/native_source_map.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::binding {

/// A new instance of the constructor `receiver` owning `record`, whose size is reported to `env`
/// as external memory until the record is released. A constructor that throws yields
/// PendingException with its exception thrown again; a failed wrap or type tag yields its status
/// with "Failed to initialize class `<method_name>`". The record is released on every failure,
/// and the object the constructor gave is then neither wrapped by nor tagged as this module.
Result<napi_value, NodeApiError> wrap_instance(napi_env env, napi_value receiver,
                                               std::string_view method_name,
                                               core::NativeSourceMap record);

/// The finalizer of every instance: releases the instance's owner of its record.
void finalize_instance(napi_env env, void* data, void* hint);

}  // namespace zenvora::binding
