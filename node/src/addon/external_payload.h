#pragma once

#include <cstdint>

#include "instance_record.h"

namespace zenvora::binding {

/// The 16 bytes that the data pointer of an external value from `toExternalSourcemap` points
/// at, in native byte order; other native code in the process reads this layout.
struct ExternalPayload {
  std::uint64_t tag = 0;
  std::uintptr_t target = 0;  // address of the NativeSourceMap; zero means none
};

static_assert(sizeof(ExternalPayload) == 16, "the payload layout is a contract with other code");

/// The tag that marks a payload as made by `toExternalSourcemap`.
inline constexpr std::uint64_t kExternalPayloadTag = 0x4b506379d40565c5ULL;

/// What an external value owns: the payload its data pointer exposes, and an owner of the
/// record so that `target` stays valid while the external value lives, even after the
/// instance that made it was collected.
struct ExternalHandle {
  ExternalPayload payload;
  SharedRecord keep_alive;
};

}  // namespace zenvora::binding
