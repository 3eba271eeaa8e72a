#pragma once

#include <array>
#include <cstdint>

#include "zenvora/sourcemap/base64_alphabet.h"

namespace zenvora::sourcemap {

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
