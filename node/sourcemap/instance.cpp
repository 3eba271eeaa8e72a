#include "instance.h"

#include <limits>
#include <string>
#include <utility>

namespace zenvora::binding {
namespace {

// Per thread: every worker thread has its own JavaScript environment, and a construction that
// one of them makes must not open the window for a direct construction on another.
thread_local bool from_factory = false;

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

std::int64_t as_change(std::size_t bytes) noexcept {
  constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(bytes < kMax ? bytes : kMax);
}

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

ReportedMemory::ReportedMemory(napi_env env, std::size_t bytes) noexcept : env_(env) {
  update(bytes);
}

ReportedMemory::~ReportedMemory() { static_cast<void>(adjust(-bytes_)); }

void ReportedMemory::update(std::size_t bytes) noexcept {
  const std::int64_t target = as_change(bytes);
  if (adjust(target - bytes_)) bytes_ = target;
}

bool ReportedMemory::adjust(std::int64_t change) noexcept {
  if (change == 0) return true;
  // The engine's running total is of no use here.
  std::int64_t total = 0;
  return napi_adjust_external_memory(env_, change, &total) == napi_ok;
}

InstanceRecord::InstanceRecord(napi_env env, chain::NativeSourceMap native)
    : record(std::move(native)), reported(env, chain::record_bytes(record)) {}

void InstanceRecord::report_size() noexcept { reported.update(chain::record_bytes(record)); }

napi_value construct_instance(napi_env env, napi_callback_info /*info*/) {
  if (!from_factory) {
    napi_throw_error(env, nullptr, "Class contains no `constructor`, can not new it!");
  }
  return nullptr;
}

FactoryConstruction::FactoryConstruction() noexcept : was_open_(from_factory) {
  from_factory = true;
}

FactoryConstruction::~FactoryConstruction() { from_factory = was_open_; }

Result<napi_value, NodeApiError> wrap_instance(napi_env env, napi_value receiver,
                                               std::string_view method_name,
                                               chain::NativeSourceMap record) {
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

Result<InstanceRecord*, NodeApiError> find_record(napi_env env, napi_value receiver,
                                                  RecordAccess access) {
  ZV_ASSIGN_OR_RETURN(auto found, unwrap_instance(env, receiver, access));
  return found->get();
}

Result<SharedRecord, NodeApiError> find_shared_record(napi_env env, napi_value receiver) {
  ZV_ASSIGN_OR_RETURN(auto found, unwrap_instance(env, receiver, RecordAccess::Reading));
  return *found;
}

}  // namespace zenvora::binding
