#include "external_handoff.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "call_info.h"
#include "external_payload.h"
#include "find_record.h"
#include "live_payloads.h"
#include "method_frame.h"
#include "wrap_instance.h"

namespace zenvora::binding {
namespace {

constexpr const char* kNotOurExternal =
    "External value does not hold a wrapped object of the `SourceMap` type";

// The data pointer is the payload inside the handle; the hint is the handle that owns it.
void finalize_external(napi_env /*env*/, void* /*data*/, void* hint) {
  auto* handle = static_cast<ExternalHandle*>(hint);
  live_payloads::remove(*handle);
  delete handle;
}

MethodResult make_external(napi_env env, SharedRecord record) {
  auto handle = std::make_unique<ExternalHandle>();
  handle->payload.tag = kExternalPayloadTag;
  handle->payload.target = reinterpret_cast<std::uintptr_t>(&record->record);
  handle->keep_alive = std::move(record);
  live_payloads::add(*handle);
  napi_value external = nullptr;
  const napi_status status =
      napi_create_external(env, &handle->payload, finalize_external, handle.get(), &external);
  if (status != napi_ok) {
    live_payloads::remove(*handle);
    return NodeApiError(status, "Create external value failed");
  }
  static_cast<void>(handle.release());  // the external value owns it now
  return external;
}

// Only the data pointers of our own live externals are read: other native code often keeps a
// small integer or a block shorter than a payload there.
Result<SharedRecord, NodeApiError> payload_record(napi_env env, napi_value value) {
  void* data = nullptr;
  const napi_status status = napi_get_value_external(env, value, &data);
  if (status != napi_ok) return NodeApiError(status, "Failed to get external value");
  SharedRecord record = live_payloads::record_at(data);
  if (!record) return NodeApiError(napi_invalid_arg, kNotOurExternal);
  return record;
}

MethodResult to_external_sourcemap(napi_env env, napi_callback_info info) {
  auto call = get_call_info(env, info, 0);
  if (!call) return std::move(call).error();
  auto record = find_shared_record(env, call.value().receiver);
  if (!record) return std::move(record).error();
  return make_external(env, std::move(record).value());
}

MethodResult new_from_external_sourcemap(napi_env env, napi_callback_info info) {
  auto call = get_call_info(env, info, 1);
  if (!call) return std::move(call).error();
  auto source = payload_record(env, call.value().argument);
  if (!source) return std::move(source).error();
  core::NativeSourceMap copy = source.value()->record;
  return wrap_instance(env, call.value().receiver, "newFromExternalSourcemap", std::move(copy));
}

}  // namespace

napi_value to_external_sourcemap_method(napi_env env, napi_callback_info info) {
  return run_method(env, [&] { return to_external_sourcemap(env, info); });
}

napi_value new_from_external_sourcemap_method(napi_env env, napi_callback_info info) {
  return run_method(env, [&] { return new_from_external_sourcemap(env, info); });
}

}  // namespace zenvora::binding
