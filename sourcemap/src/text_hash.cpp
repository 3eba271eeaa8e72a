#include "zenvora/sourcemap/text_hash.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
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

const SipKey& process_key() {
  static const SipKey key = draw_process_key();
  return key;
}

// The multipliers of xxHash64, odd numbers with well-spread bits.
constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ULL;

uint64_t load_word(const char* bytes) noexcept {
  uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

uint32_t load_half(const char* bytes) noexcept {
  uint32_t half = 0;
  std::memcpy(&half, bytes, sizeof half);
  return half;
}

uint64_t absorb(uint64_t state, uint64_t word) noexcept {
  state ^= sip_detail::rotate_left(word * kPrime2, 31) * kPrime1;
  return sip_detail::rotate_left(state, 27) * kPrime1 + kPrime3;
}

// The quick hash's seed, 0 until first made. A function-local static cost every call a guard
// test, and the path of its first use made the hash save and restore registers on every call, a
// quarter of its instructions on short names; here the first use is a cold call of its own. It
// is constant-initialised, so a hash made while other globals are initialised finds it too. Any
// thread may make it: all make the same value.
constinit std::atomic<uint64_t> quick_seed{0};

/// Makes the seed, then hashes `text` with it; a tail call, so that the common path keeps no
/// register for after it.
[[gnu::cold, gnu::noinline]] uint64_t hash_with_new_seed(std::string_view text) noexcept {
  // Never 0, which marks a seed not made yet.
  quick_seed.store((process_key().k0 ^ sip_detail::rotate_left(process_key().k1, 17)) | 1,
                   std::memory_order_relaxed);
  return quick_text_hash(text);
}

}  // namespace

uint64_t text_hash(std::string_view text) { return sip_hash<1, 3>(text, process_key()); }

uint64_t quick_text_hash(std::string_view text) noexcept {
  const uint64_t seed = quick_seed.load(std::memory_order_relaxed);
  if (seed == 0) [[unlikely]]
    return hash_with_new_seed(text);
  const char* bytes = text.data();
  std::size_t left = text.size();
  uint64_t state = seed + text.size() * kPrime3;
  for (; left >= 8; bytes += 8, left -= 8) state = absorb(state, load_word(bytes));
  // The last one to seven bytes as one word: two overlapping halves, or the bytes one by one.
  if (left >= 4) {
    state =
        absorb(state, load_half(bytes) | static_cast<uint64_t>(load_half(bytes + left - 4)) << 32);
  } else if (left > 0) {
    uint64_t word = 0;
    for (std::size_t i = 0; i < left; ++i)
      word |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    state = absorb(state, word);
  }
  // xxHash64's avalanche: every input bit reaches the low bits that the tables use.
  state ^= state >> 33;
  state *= kPrime2;
  state ^= state >> 29;
  state *= kPrime3;
  return state ^ (state >> 32);
}

}  // namespace zenvora::sourcemap
