/*
 * Wraps a shared record in a JavaScript external value and builds new instances from such values.
 * On the way out, a heap handle takes a share of the receiver's record and exposes a payload with
 * a tag and the record's address. On the way in, that payload is copied out, its tag and address
 * are checked, and the record is duplicated. Failures travel back as results to the two exported
 * callbacks, where `finish_method` throws them.
 */
#include "methods.h"

#include <cstring>
#include <memory>
#include <utility>

#include "call_frame.h"
#include "instance.h"

namespace zenvora::binding {
namespace {

constexpr const char* kNotOurExternal =
    "External value does not hold a wrapped object of the `SourceMap` type";

// The data pointer is the payload inside the handle; the hint is the handle that owns it.
void finalize_external(napi_env /*env*/, void* /*data*/, void* hint) {
  delete static_cast<ExternalHandle*>(hint);
}

MethodResult make_external(napi_env env, SharedRecord record) {
  auto handle = std::make_unique<ExternalHandle>();
  handle->payload.tag = kExternalPayloadTag;
  // The address is taken before the move below, which empties `record`; afterwards `get()` would
  // give null, and `payload_target` refuses a zero target.
  handle->payload.target = reinterpret_cast<std::uintptr_t>(record.get());
  handle->keep_alive = std::move(record);
  napi_value external = nullptr;
  const napi_status status =
      napi_create_external(env, &handle->payload, finalize_external, handle.get(), &external);
  // On failure `handle` still owns the allocation and frees it on return, dropping its share of
  // the record.
  if (status != napi_ok) return NodeApiError(status, "Create external value failed");
  static_cast<void>(handle.release());  // the external value owns it now
  return external;
}

// Reads the payload with memcpy: an external from other native code need not be aligned.
Result<const core::NativeSourceMap*, NodeApiError> payload_target(napi_env env, napi_value value) {
  void* data = nullptr;
  const napi_status status = napi_get_value_external(env, value, &data);
  if (status != napi_ok) return NodeApiError(status, "Failed to get external value");
  if (data == nullptr) return NodeApiError(napi_invalid_arg, kNotOurExternal);
  ExternalPayload payload;
  std::memcpy(&payload, data, sizeof payload);
  if (payload.tag != kExternalPayloadTag || payload.target == 0) {
    return NodeApiError(napi_invalid_arg, kNotOurExternal);
  }
  return reinterpret_cast<const core::NativeSourceMap*>(payload.target);
}

MethodResult to_external_sourcemap(napi_env env, napi_callback_info info) {
  ZV_ASSIGN_OR_RETURN(auto call, get_call_info(env, info, 0));
  ZV_ASSIGN_OR_RETURN(auto record, find_shared_record(env, call.receiver));
  return make_external(env, std::move(record));
}

MethodResult new_from_external_sourcemap(napi_env env, napi_callback_info info) {
  ZV_ASSIGN_OR_RETURN(auto call, get_call_info(env, info, 1));
  ZV_ASSIGN_OR_RETURN(auto target, payload_target(env, call.argument));
  // A full copy gives the new instance its own record, so later changes to either one do not reach
  // the other.
  core::NativeSourceMap copy = *target;
  return wrap_instance(env, call.receiver, "newFromExternalSourcemap", std::move(copy));
}

}  // namespace

napi_value to_external_sourcemap_method(napi_env env, napi_callback_info info) {
  return finish_method(env, to_external_sourcemap(env, info));
}

napi_value new_from_external_sourcemap_method(napi_env env, napi_callback_info info) {
  return finish_method(env, new_from_external_sourcemap(env, info));
}

}  // namespace zenvora::binding
