#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zenvora::sourcemap {

/// The 128-bit key of sip_hash.
struct SipKey {
  uint64_t k0 = 0;
  uint64_t k1 = 0;
};

namespace sip_detail {

constexpr uint64_t rotate_left(uint64_t value, int bits) {
  return (value << bits) | (value >> (64 - bits));
}

struct SipState {
  uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = rotate_left(v1, 13);
    v1 ^= v0;
    v0 = rotate_left(v0, 32);
    v2 += v3;
    v3 = rotate_left(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotate_left(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotate_left(v1, 17);
    v1 ^= v2;
    v2 = rotate_left(v2, 32);
  }

  template <int Rounds>
  void absorb(uint64_t word) {
    v3 ^= word;
    for (int i = 0; i < Rounds; ++i) round();
    v0 ^= word;
  }
};

// Words are read little-endian whatever the machine, as the algorithm defines them.
inline uint64_t load_word(const unsigned char* bytes, std::size_t count) {
  uint64_t word = 0;
  for (std::size_t i = count; i-- > 0;) word = (word << 8) | bytes[i];
  return word;
}

}  // namespace sip_detail

/// SipHash with `CompressionRounds` rounds per 8-byte word and `FinalRounds` closing rounds:
/// a keyed hash for which no one who lacks `key` can choose texts that collide.
template <int CompressionRounds, int FinalRounds>
uint64_t sip_hash(std::string_view text, SipKey key) {
  sip_detail::SipState state{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
                             key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t whole = text.size() & ~std::size_t{7};
  for (std::size_t offset = 0; offset < whole; offset += 8) {
    state.absorb<CompressionRounds>(sip_detail::load_word(bytes + offset, 8));
  }
  const uint64_t last = sip_detail::load_word(bytes + whole, text.size() - whole) |
                        (static_cast<uint64_t>(text.size() & 0xff) << 56);
  state.absorb<CompressionRounds>(last);
  state.v2 ^= 0xff;
  for (int i = 0; i < FinalRounds; ++i) state.round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

/// The hash of `text` that the engine's tables use: SipHash-1-3 under a key drawn once per
/// process, so that texts chosen in advance do not share hashes any more often than chance.
uint64_t text_hash(std::string_view text);

/// A hash of `text` several times quicker than text_hash on short texts, under a seed drawn once
/// per process; it spreads ordinary texts as well, but is not proven against texts made to
/// collide, so a table that uses it falls back to text_hash when its probes grow long.
uint64_t quick_text_hash(std::string_view text) noexcept;

/// text_hash as the hash function of the standard unordered containers.
struct TextHash {
  std::size_t operator()(std::string_view text) const { return text_hash(text); }
};

}  // namespace zenvora::sourcemap
