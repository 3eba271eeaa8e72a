#include "find_record.h"

#include <utility>

namespace zenvora::binding {
namespace {

const char* unwrap_failure_text(RecordAccess access) {
  return access == RecordAccess::Reading
             ? "Failed to unwrap shared reference of `SourceMap` type from napi value"
             : "Failed to unwrap exclusive reference of `SourceMap` type from napi value";
}

Result<SharedRecord*, NodeApiError> unwrap_instance(napi_env env, napi_value receiver,
                                                    RecordAccess access) {
  // napi_unwrap alone would take an object wrapped by other native code for one of ours; the
  // tag is set only on objects whose wrap holds one of our records.
  bool tagged = false;
  napi_status status = napi_check_object_type_tag(env, receiver, &kInstanceTypeTag, &tagged);
  if (status == napi_ok && !tagged) status = napi_invalid_arg;
  if (status != napi_ok) return NodeApiError(status, unwrap_failure_text(access));

  void* wrapped = nullptr;
  status = napi_unwrap(env, receiver, &wrapped);
  if (status != napi_ok || wrapped == nullptr) {
    return NodeApiError(status != napi_ok ? status : napi_invalid_arg, unwrap_failure_text(access));
  }
  return static_cast<SharedRecord*>(wrapped);
}

}  // namespace

Result<InstanceRecord*, NodeApiError> find_record(napi_env env, napi_value receiver,
                                                  RecordAccess access) {
  auto found = unwrap_instance(env, receiver, access);
  if (!found) return std::move(found).error();
  return found.value()->get();
}

Result<SharedRecord, NodeApiError> find_shared_record(napi_env env, napi_value receiver) {
  auto found = unwrap_instance(env, receiver, RecordAccess::Reading);
  if (!found) return std::move(found).error();
  return *found.value();
}

}  // namespace zenvora::binding
