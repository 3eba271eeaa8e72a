#pragma once

#include <node_api.h>

#include <memory>

#include "zenvora/core/native_source_map.h"

namespace zenvora::binding {

/// The record behind an instance, shared between the instance's wrap and every external value
/// made from it, so that it lives until the last of them is collected.
using SharedRecord = std::shared_ptr<core::NativeSourceMap>;

/// The Node-API type tag set on every instance, which tells our wrapped objects apart from
/// objects that other native code wrapped.
inline constexpr napi_type_tag kInstanceTypeTag = {0x7a656e766f72615fULL, 0x736f757263656d61ULL};

}  // namespace zenvora::binding
