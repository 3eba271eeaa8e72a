/*
 * Encodes bytes as base64 through a compile-time table: whole three-byte groups take two lookups
 * each, and a remainder of one or two bytes is finished digit by digit with padding.
 */
#include "zenvora/chain/base64.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "zenvora/sourcemap/base64_alphabet.h"

namespace zenvora::chain {

namespace {

constexpr const std::array<char, 64>& kAlphabet = sourcemap::kBase64DigitChars;

// The two characters of every 12-bit value, so that a three-byte group takes two lookups.
constexpr std::array<char, 8192> make_pair_table() {
  std::array<char, 8192> table{};
  for (std::size_t value = 0; value < 4096; ++value) {
    table[2 * value] = kAlphabet[value >> 6];
    table[2 * value + 1] = kAlphabet[value & 0x3F];
  }
  return table;
}

constexpr std::array<char, 8192> kPairs = make_pair_table();

inline char digit(unsigned value) noexcept { return kAlphabet[value & 0x3Fu]; }

}  // namespace

void append_base64(std::string_view bytes, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + base64_encoded_length(bytes.size()));
  char* cursor = out.data() + start;

  // Unsigned, so that bytes from 0x80 up cannot spread sign bits over the rest of the group.
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t whole_groups_end = bytes.size() - bytes.size() % 3;
  for (std::size_t i = 0; i < whole_groups_end; i += 3) {
    const unsigned group = (unsigned{in[i]} << 16) | (unsigned{in[i + 1]} << 8) | in[i + 2];
    std::memcpy(cursor, &kPairs[2 * (group >> 12)], 2);
    std::memcpy(cursor + 2, &kPairs[2 * (group & 0xFFFu)], 2);
    cursor += 4;
  }

  const std::size_t remainder = bytes.size() - whole_groups_end;
  if (remainder == 0) return;
  const unsigned first = in[whole_groups_end];
  const unsigned second = remainder == 2 ? in[whole_groups_end + 1] : 0u;
  const unsigned group = (first << 16) | (second << 8);
  // For "f" (0x66) the group is 0x660000: its first two digits are 25 and 32, "Zg", and two pads
  // follow. Missing bytes count as zero bits.
  cursor[0] = digit(group >> 18);
  cursor[1] = digit(group >> 12);
  cursor[2] = remainder == 2 ? digit(group >> 6) : '=';
  cursor[3] = '=';
}

}  // namespace zenvora::chain
