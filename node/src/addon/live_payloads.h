#pragma once

#include "external_payload.h"
#include "instance_record.h"

namespace zenvora::binding {

/// The external values made by `toExternalSourcemap` that are still alive, in every environment
/// of the process, known by the address of their payload. This is what lets
/// `newFromExternalSourcemap` tell its own externals from those of other native code without
/// reading memory it cannot vouch for. Safe to use from any thread.
namespace live_payloads {

/// Notes `handle` as alive until `remove`; throws std::bad_alloc when memory runs out.
void add(const ExternalHandle& handle);

/// Forgets `handle`; called before it is released.
void remove(const ExternalHandle& handle) noexcept;

/// A further owner of the record of the live payload at `data`; null when `data` is not the
/// payload of a live external value of this module, or when that payload no longer reads as
/// ours (other native code may write to it).
SharedRecord record_at(const void* data) noexcept;

}  // namespace live_payloads
}  // namespace zenvora::binding
