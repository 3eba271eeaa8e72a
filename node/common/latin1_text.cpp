/*
 * Turns text held one byte per character into UTF-8 with zero padding behind it. The text is first
 * cut at its first zero byte if the caller wants that, and only what is left decides the path.
 * ASCII stays in the block it arrived in; other text is counted first, then written into a new
 * block that fits it and the padding exactly.
 */
#include "latin1_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace zenvora::binding {
namespace {

/// The bytes of `text` at or above 0x80, each of which takes two bytes in UTF-8.
std::size_t count_upper_half(std::string_view text) noexcept {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
    // Plain char may be signed, in which case 0xE9 would compare as a negative number and never be
    // counted.
    return static_cast<unsigned char>(byte) >= 0x80;
  }));
}

/// Writes the UTF-8 form of the Latin-1 `text` at `out`.
void widen_latin1(std::string_view text, char* out) noexcept {
  for (const char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    // 0xE9 becomes 0xC3 0xA9: its top two bits (3) go into the first byte, its low six (0x29) into
    // the second.
    if (code < 0x80) {
      *out++ = byte;
    } else {
      *out++ = static_cast<char>(0xC0 | (code >> 6));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
  }
}

}  // namespace

formats::InputText latin1_to_padded_utf8(sourcemap::KeptBlock bytes, std::size_t length,
                                         std::size_t padding, NulCharacter nul) {
  char* const data = bytes.as<char>();
  if (nul == NulCharacter::kEndsText) {
    const void* first_nul = std::memchr(data, 0, length);
    if (first_nul != nullptr)
      length = static_cast<std::size_t>(static_cast<const char*>(first_nul) - data);
  }
  const std::string_view text(data, length);
  formats::InputText converted;
  if (is_ascii(text)) {
    // After a cut, these bytes still hold the rest of the old text.
    std::fill(data + length, data + length + padding, '\0');
    converted.data = data;
    converted.length = length;
    converted.capacity = length + padding;
    converted.storage = std::move(bytes);
    return converted;
  }
  converted.length = length + count_upper_half(text);
  converted.capacity = converted.length + padding;
  converted.storage = sourcemap::KeptBlock(converted.capacity);
  char* const out = converted.storage.as<char>();
  widen_latin1(text, out);
  std::fill(out + converted.length, out + converted.capacity, '\0');
  converted.data = out;
  return converted;
}

}  // namespace zenvora::binding
