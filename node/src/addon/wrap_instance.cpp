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

// Tags first, so that an object whose wrap failed is still refused by find_record's unwrap.
napi_status tag_and_wrap(napi_env env, napi_value instance, std::unique_ptr<SharedRecord>& owner) {
  napi_status status = napi_type_tag_object(env, instance, &kInstanceTypeTag);
  if (status != napi_ok) return status;
  status = napi_wrap(env, instance, owner.get(), finalize_instance, nullptr, nullptr);
  if (status == napi_ok) static_cast<void>(owner.release());  // the instance owns it now
  return status;
}

}  // namespace

Result<napi_value, NodeApiError> wrap_instance(napi_env env, napi_value receiver,
                                               std::string_view method_name,
                                               core::NativeSourceMap record) {
  auto owner =
      std::make_unique<SharedRecord>(std::make_shared<core::NativeSourceMap>(std::move(record)));
  napi_value instance = nullptr;
  // Any other failure leaves `instance` null, which the wrap below reports.
  if (construct(env, receiver, &instance) == napi_pending_exception) {
    return rethrow_pending_exception(env);
  }
  const napi_status status = tag_and_wrap(env, instance, owner);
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
