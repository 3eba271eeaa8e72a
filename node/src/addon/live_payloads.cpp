#include "live_payloads.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace zenvora::binding::live_payloads {
namespace {

struct Registry {
  std::mutex lock;
  std::unordered_map<const void*, const ExternalHandle*> by_payload;
};

// Never destroyed: the finalizers of worker environments may run while the process exits.
Registry& registry() {
  static Registry* const instance = new Registry;
  return *instance;
}

}  // namespace

void add(const ExternalHandle& handle) {
  Registry& live = registry();
  const std::lock_guard guard(live.lock);
  live.by_payload.emplace(&handle.payload, &handle);
}

void remove(const ExternalHandle& handle) noexcept {
  Registry& live = registry();
  const std::lock_guard guard(live.lock);
  live.by_payload.erase(&handle.payload);
}

SharedRecord record_at(const void* data) noexcept {
  Registry& live = registry();
  // The lock keeps the handle alive while it is read: a payload address that other native code
  // passed on may belong to another environment, whose finalizers run on its own thread.
  const std::lock_guard guard(live.lock);
  const auto found = live.by_payload.find(data);
  if (found == live.by_payload.end()) return nullptr;
  const ExternalHandle& handle = *found->second;
  const auto own_target = reinterpret_cast<std::uintptr_t>(&handle.keep_alive->record);
  if (handle.payload.tag != kExternalPayloadTag || handle.payload.target != own_target) {
    return nullptr;
  }
  return handle.keep_alive;
}

}  // namespace zenvora::binding::live_payloads
