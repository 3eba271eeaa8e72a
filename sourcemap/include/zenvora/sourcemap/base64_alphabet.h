#pragma once

#include <array>

namespace zenvora::sourcemap {

/// The standard base64 alphabet: the character of each digit value 0 to 63. The VLQ digits of
/// the mappings text and the base64 of a data URL both use it.
inline constexpr std::array<char, 64> kBase64DigitChars = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
    'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', 'a', 'b', 'c', 'd', 'e', 'f',
    'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v',
    'w', 'x', 'y', 'z', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '+', '/'};

}  // namespace zenvora::sourcemap
