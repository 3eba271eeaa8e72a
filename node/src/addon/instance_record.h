#pragma once

#include <node_api.h>

#include <memory>

#include "reported_memory.h"
#include "zenvora/core/native_source_map.h"

namespace zenvora::binding {

/// The native record behind an instance, with the memory reported for it to the environment
/// that made it; the report follows the record's size and ends with the record.
struct InstanceRecord {
  /// Takes `native` and reports its size to `env`.
  InstanceRecord(napi_env env, core::NativeSourceMap native);

  /// Reports the record's size again, after a step that changed it.
  void report_size() noexcept;

  core::NativeSourceMap record;
  ReportedMemory reported;
};

/// The record behind an instance, shared between the instance's wrap and every external value
/// made from it, so that it lives until the last of them is collected.
using SharedRecord = std::shared_ptr<InstanceRecord>;

/// The Node-API type tag set on every instance, which tells our wrapped objects apart from
/// objects that other native code wrapped.
inline constexpr napi_type_tag kInstanceTypeTag = {0x7a656e766f72615fULL, 0x736f757263656d61ULL};

}  // namespace zenvora::binding
