#pragma once

// The one UTF-8 encoder and decoder of the module: the record reader checks and writes its
// texts with them, and the addon converts JavaScript strings with them.

#include <cstddef>

namespace zenvora::formats {

/// The most bytes that put_utf8 writes for one code point.
inline constexpr std::size_t kMaxUtf8Bytes = 4;

/// Writes the UTF-8 form of `code_point` (at most U+10FFFF) at `out`; returns the end of it.
inline char* put_utf8(char32_t code_point, char* out) noexcept {
  if (code_point < 0x80) {
    *out++ = static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code_point >> 6));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (code_point >> 12));
    *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (code_point >> 18));
    *out++ = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return out;
}

/// The byte count of put_utf8's form of `code_point`.
constexpr std::size_t utf8_size(char32_t code_point) noexcept {
  return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

/// A code point decoded from a multi-byte UTF-8 sequence and the sequence's length; length 0
/// when the bytes are not valid UTF-8.
struct Utf8Sequence {
  char32_t code_point = 0;
  std::size_t length = 0;
};

namespace utf8_detail {

/// The sequence length announced by a lead byte, with its payload bits and the smallest code
/// point that needs that length (anything smaller is an overlong form); length 0 for a byte
/// that cannot lead.
struct LeadByte {
  std::size_t length = 0;
  char32_t payload = 0;
  char32_t smallest = 0;
};

constexpr LeadByte read_lead_byte(unsigned char lead) noexcept {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, static_cast<char32_t>(lead & 0x1F), 0x80};
  if (lead >= 0xE0 && lead <= 0xEF) return {3, static_cast<char32_t>(lead & 0x0F), 0x800};
  if (lead >= 0xF0 && lead <= 0xF4) return {4, static_cast<char32_t>(lead & 0x07), 0x10000};
  return {};
}

constexpr bool is_continuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

}  // namespace utf8_detail

/// Decodes the sequence at `bytes` (whose first byte is not ASCII), of which `available` bytes
/// are readable; refuses overlong forms, encoded surrogates, code points above U+10FFFF and cut
/// or stray sequences.
constexpr Utf8Sequence decode_utf8(const unsigned char* bytes, std::size_t available) noexcept {
  const utf8_detail::LeadByte lead = utf8_detail::read_lead_byte(bytes[0]);
  if (lead.length == 0 || available < lead.length) return {};
  char32_t code_point = lead.payload;
  for (std::size_t i = 1; i < lead.length; ++i) {
    if (!utf8_detail::is_continuation(bytes[i])) return {};
    code_point = (code_point << 6) | (bytes[i] & 0x3F);
  }
  const bool surrogate = code_point >= 0xD800 && code_point < 0xE000;
  if (code_point < lead.smallest || code_point > 0x10FFFF || surrogate) return {};
  return {code_point, lead.length};
}

}  // namespace zenvora::formats
