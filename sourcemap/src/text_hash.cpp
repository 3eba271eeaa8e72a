#include "zenvora/sourcemap/text_hash.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace zenvora::sourcemap {

namespace {

uint64_t draw_word(std::random_device& device) {
  return (static_cast<uint64_t>(device()) << 32) | device();
}

// Should the system offer no random device, the clock and the (randomised) address of a local
// still keep the key out of reach of input prepared in advance.
SipKey fallback_key() {
  const int local = 0;
  const auto now =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return SipKey{now, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&local))};
}

SipKey draw_process_key() {
  try {
    std::random_device device;
    return SipKey{draw_word(device), draw_word(device)};
  } catch (...) {
    return fallback_key();
  }
}

}  // namespace

uint64_t text_hash(std::string_view text) {
  static const SipKey key = draw_process_key();
  return sip_hash<1, 3>(text, key);
}

}  // namespace zenvora::sourcemap
