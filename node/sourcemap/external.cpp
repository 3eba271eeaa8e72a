#include "methods.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "call_frame.h"
#include "instance.h"

namespace zenvora::binding {
namespace {

constexpr const char* kNotOurExternal =
    "External value does not hold a wrapped object of the `SourceMap` type";

/// The external values made by `toExternalSourcemap` that are still alive, in every environment
/// of the process, known by the address of their payload with the environment that made them:
/// what lets newFromExternalSourcemap tell its own externals from those of other native code
/// without reading memory it cannot vouch for (other code often keeps a small integer or a
/// short block there).
class LivePayloads {
 public:
  /// The one set of the process. Never destroyed: the finalizers of worker environments may
  /// run while the process exits.
  static LivePayloads& instance() {
    static LivePayloads* const live = new LivePayloads;
    return *live;
  }

  /// Notes `handle`, made in `env`, as alive until `remove`; throws std::bad_alloc when memory
  /// runs out.
  void add(const ExternalHandle& handle, napi_env env) {
    const std::lock_guard guard(lock_);
    by_payload_.emplace(&handle.payload, Entry{&handle, env});
  }

  /// Forgets `handle`; called before it is released.
  void remove(const ExternalHandle& handle) noexcept {
    const std::lock_guard guard(lock_);
    by_payload_.erase(&handle.payload);
  }

  /// A further owner of the record of the live payload at `data`; null when `data` is not the
  /// payload of a live external value that `env` made, or when that payload no longer reads as
  /// ours. Another environment's record is refused: its own thread may be changing it.
  SharedRecord record_at(const void* data, napi_env env) noexcept {
    const std::lock_guard guard(lock_);
    const auto found = by_payload_.find(data);
    if (found == by_payload_.end() || found->second.env != env) return nullptr;
    const ExternalHandle& handle = *found->second.handle;
    const auto own_target = reinterpret_cast<std::uintptr_t>(&handle.keep_alive->record);
    if (handle.payload.tag != kExternalPayloadTag || handle.payload.target != own_target) {
      return nullptr;
    }
    return handle.keep_alive;
  }

 private:
  struct Entry {
    const ExternalHandle* handle;
    napi_env env;
  };

  LivePayloads() = default;

  // Environments on several threads add and remove their payloads.
  std::mutex lock_;
  std::unordered_map<const void*, Entry> by_payload_;
};

// The data pointer is the payload inside the handle; the hint is the handle that owns it.
void finalize_external(napi_env /*env*/, void* /*data*/, void* hint) {
  auto* handle = static_cast<ExternalHandle*>(hint);
  LivePayloads::instance().remove(*handle);
  delete handle;
}

MethodResult make_external(napi_env env, SharedRecord record) {
  auto handle = std::make_unique<ExternalHandle>();
  handle->payload.tag = kExternalPayloadTag;
  handle->payload.target = reinterpret_cast<std::uintptr_t>(&record->record);
  handle->keep_alive = std::move(record);
  LivePayloads& live = LivePayloads::instance();
  live.add(*handle, env);
  napi_value external = nullptr;
  const napi_status status =
      napi_create_external(env, &handle->payload, finalize_external, handle.get(), &external);
  if (status != napi_ok) {
    live.remove(*handle);
    return NodeApiError(status, "Create external value failed");
  }
  static_cast<void>(handle.release());  // the external value owns it now
  return external;
}

// Only the data pointers of our own live external values are read.
Result<SharedRecord, NodeApiError> payload_record(napi_env env, napi_value value) {
  void* data = nullptr;
  const napi_status status = napi_get_value_external(env, value, &data);
  if (status != napi_ok) return NodeApiError(status, "Failed to get external value");
  SharedRecord record = LivePayloads::instance().record_at(data, env);
  if (!record) return NodeApiError(napi_invalid_arg, kNotOurExternal);
  return record;
}

MethodResult to_external_sourcemap(napi_env env, napi_callback_info info) {
  ZV_ASSIGN_OR_RETURN(auto call, get_call_info(env, info, 0));
  ZV_ASSIGN_OR_RETURN(auto record, find_shared_record(env, call.receiver));
  return make_external(env, std::move(record));
}

MethodResult new_from_external_sourcemap(napi_env env, napi_callback_info info) {
  ZV_ASSIGN_OR_RETURN(auto call, get_call_info(env, info, 1));
  ZV_ASSIGN_OR_RETURN(auto source, payload_record(env, call.argument()));
  chain::NativeSourceMap copy = source->record;
  return wrap_instance(env, call.receiver, "newFromExternalSourcemap", std::move(copy));
}

}  // namespace

napi_value to_external_sourcemap_method(napi_env env, napi_callback_info info) {
  return run_method(env, [&] { return to_external_sourcemap(env, info); });
}

napi_value new_from_external_sourcemap_method(napi_env env, napi_callback_info info) {
  return run_method(env, [&] { return new_from_external_sourcemap(env, info); });
}

}  // namespace zenvora::binding
