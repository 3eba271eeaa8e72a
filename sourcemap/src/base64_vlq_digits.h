#pragma once

#include <array>
#include <cstdint>

namespace zenvora::sourcemap {

/// The base64 character of each digit value 0 to 63.
inline constexpr std::array<char, 64> kBase64DigitChars = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
    'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', 'a', 'b', 'c', 'd', 'e', 'f',
    'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v',
    'w', 'x', 'y', 'z', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '+', '/'};

/// Marks a byte that is not a base64 digit in kBase64DigitValues.
inline constexpr uint8_t kNotADigit = 0xFF;

/// Bit of a VLQ digit that says another digit follows.
inline constexpr uint8_t kVlqContinuationBit = 32;

/// The digit value of every byte, or kNotADigit.
inline constexpr std::array<uint8_t, 256> kBase64DigitValues = [] {
  std::array<uint8_t, 256> values{};
  values.fill(kNotADigit);
  for (uint8_t digit = 0; digit < kBase64DigitChars.size(); ++digit) {
    values[static_cast<uint8_t>(kBase64DigitChars[digit])] = digit;
  }
  return values;
}();

}  // namespace zenvora::sourcemap
