#pragma once

// How the document writers escape the bytes of a JSON string. Each byte is escaped on its own,
// so a text can be escaped in parts cut anywhere, even inside a multi-byte character.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zenvora::sourcemap::json_escape {

inline constexpr std::string_view kHexDigits = "0123456789abcdef";

// Bytes that JSON strings must escape: controls, the quotation mark and the backslash.
inline constexpr bool needs_escape(char character) noexcept {
  const auto byte = static_cast<uint8_t>(character);
  return byte < 0x20 || character == '"' || character == '\\';
}

#if defined(__SSE2__)
/// One bit per byte of `chunk`, set where the byte must be escaped.
inline unsigned escape_mask(__m128i chunk) noexcept {
  const __m128i is_control = _mm_cmpeq_epi8(_mm_min_epu8(chunk, _mm_set1_epi8(0x1F)), chunk);
  const __m128i is_quote_or_backslash = _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')),
                                                     _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\')));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(is_control, is_quote_or_backslash)));
}
#endif

/// Copies the bytes of `text` from `position` on up to the first byte that must be escaped, or
/// to the end, to `cursor` and returns where it stopped. `cursor` must have room for the whole
/// rest of the text.
inline std::size_t copy_plain_run(std::string_view text, std::size_t position,
                                  char*& cursor) noexcept {
#if defined(__SSE2__)
  // Contents run to megabytes and are mostly plain: 16 bytes are tested and copied at a time.
  // The copy may run past the byte to escape; those bytes are overwritten by what follows.
  while (position + 16 <= text.size()) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + position));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cursor), chunk);
    const unsigned hits = escape_mask(chunk);
    if (hits != 0) {
      const auto plain = static_cast<std::size_t>(__builtin_ctz(hits));
      cursor += plain;
      return position + plain;
    }
    position += 16;
    cursor += 16;
  }
#endif
  while (position < text.size() && !needs_escape(text[position])) *cursor++ = text[position++];
  return position;
}

/// The escape sequence of one byte that JSON requires to be escaped.
struct EscapeSequence {
  std::array<char, 6> text;
  uint8_t length;
};

// Longest escape sequence: \u00xx.
inline constexpr std::size_t kMaxEscapeBytes = 6;

inline constexpr std::array<EscapeSequence, 256> kEscapeSequences = [] {
  std::array<EscapeSequence, 256> table{};
  for (std::size_t byte = 0; byte < 0x20; ++byte) {
    table[byte] = {{'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]}, 6};
  }
  auto two = [&table](char escaped, char written) {
    table[static_cast<uint8_t>(escaped)] = {{'\\', written}, 2};
  };
  two('"', '"');
  two('\\', '\\');
  two('\b', 'b');
  two('\t', 't');
  two('\n', 'n');
  two('\f', 'f');
  two('\r', 'r');
  return table;
}();

/// The number of bytes that escaping `text` gives.
inline std::size_t escaped_size(std::string_view text) noexcept {
  std::size_t size = text.size();
  std::size_t position = 0;
#if defined(__SSE2__)
  for (; position + 16 <= text.size(); position += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + position));
    for (unsigned hits = escape_mask(chunk); hits != 0; hits &= hits - 1) {
      const auto byte =
          static_cast<uint8_t>(text[position + static_cast<std::size_t>(__builtin_ctz(hits))]);
      size += kEscapeSequences[byte].length - std::size_t{1};
    }
  }
#endif
  for (; position < text.size(); ++position) {
    if (needs_escape(text[position]))
      size += kEscapeSequences[static_cast<uint8_t>(text[position])].length - std::size_t{1};
  }
  return size;
}

/// Writes `text` escaped to `cursor`, which has room for exactly escaped_size(text) bytes, and
/// returns the end of what it wrote. Writes no byte past that room.
inline char* escape_into(std::string_view text, char* cursor) noexcept {
  std::size_t position = 0;
  while (true) {
    // Every input byte gives at least one output byte, so the plain run's wide stores stay
    // inside the room of the text's rest.
    position = copy_plain_run(text, position, cursor);
    if (position == text.size()) return cursor;
    const EscapeSequence& escape = kEscapeSequences[static_cast<uint8_t>(text[position])];
    for (uint8_t k = 0; k < escape.length; ++k) *cursor++ = escape.text[k];
    ++position;
  }
}

}  // namespace zenvora::sourcemap::json_escape
