#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zenvora::chain {

/// The number of characters of the padded base64 form of `byte_count` bytes.
constexpr std::size_t base64_encoded_length(std::size_t byte_count) noexcept {
  return (byte_count + 2) / 3 * 4;
}

/// Appends the base64 form of `bytes` (standard alphabet, "=" padding, no line breaks) to `out`,
/// sizing the output once.
void append_base64(std::string_view bytes, std::string& out);

}  // namespace zenvora::chain
