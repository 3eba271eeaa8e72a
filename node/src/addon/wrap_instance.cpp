#include "wrap_instance.h"

#include <memory>
#include <string>
#include <utility>

#include "construct_instance.h"
#include "instance_record.h"

namespace zenvora::binding {
namespace {

napi_status construct(napi_env env, napi_value constructor, napi_value* instance) {
  const FactoryConstruction window;
  return napi_new_instance(env, constructor, 0, nullptr, instance);
}

NodeApiError rethrow_pending_exception(napi_env env) {
  napi_value exception = nullptr;
  if (napi_get_and_clear_last_exception(env, &exception) == napi_ok) napi_throw(env, exception);
  return NodeApiError(napi_pending_exception, "");
}

// The tag tells find_record that the object's wrap holds one of our records, so it is set only
// once the wrap has succeeded: the constructor may have returned an object that other native
// code wrapped already. Should the tag fail, the wrap is taken back and the record stays with
// `owner`, so that no object is left wrapped with our record and tagged by someone else.
napi_status wrap_and_tag(napi_env env, napi_value instance, std::unique_ptr<SharedRecord>& owner) {
  napi_status status = napi_wrap(env, instance, owner.get(), finalize_instance, nullptr, nullptr);
  if (status != napi_ok) return status;
  status = napi_type_tag_object(env, instance, &kInstanceTypeTag);
  if (status == napi_ok) {
    static_cast<void>(owner.release());  // the instance owns it now
    return status;
  }
  void* taken_back = nullptr;
  if (napi_remove_wrap(env, instance, &taken_back) != napi_ok) {
    static_cast<void>(owner.release());  // still the wrap's, whose finalizer releases it
  }
  return status;
}

}  // namespace

Result<napi_value, NodeApiError> wrap_instance(napi_env env, napi_value receiver,
                                               std::string_view method_name,
                                               core::NativeSourceMap record) {
  auto owner =
      std::make_unique<SharedRecord>(std::make_shared<InstanceRecord>(env, std::move(record)));
  napi_value instance = nullptr;
  // Any other failure leaves `instance` null, which the wrap below reports.
  if (construct(env, receiver, &instance) == napi_pending_exception) {
    return rethrow_pending_exception(env);
  }
  const napi_status status = wrap_and_tag(env, instance, owner);
  if (status != napi_ok) {
    std::string reason = "Failed to initialize class `";
    reason.append(method_name).append("`");
    return NodeApiError(status, std::move(reason));
  }
  return instance;
}

void finalize_instance(napi_env /*env*/, void* data, void* /*hint*/) {
  delete static_cast<SharedRecord*>(data);
}

}  // namespace zenvora::binding
