#include "call_info.h"

namespace zenvora::binding {

Result<CallInfo, NodeApiError> get_call_info(napi_env env, napi_callback_info info,
                                             std::size_t wanted_arguments) {
  CallInfo call;
  call.env = env;
  // Node-API fills the slots of missing arguments with undefined, so the count it writes back
  // is not needed.
  std::size_t argument_count = wanted_arguments > 0 ? 1 : 0;
  const napi_status status =
      napi_get_cb_info(env, info, &argument_count, argument_count > 0 ? &call.argument : nullptr,
                       &call.receiver, nullptr);
  if (status != napi_ok) return NodeApiError(status, "Failed to initialize napi function call.");
  return call;
}

}  // namespace zenvora::binding
