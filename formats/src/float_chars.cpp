#include "float_chars.h"

#include <simdjson.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace zenvora::formats {

bool read_double_portable(std::string_view text, double& value) {
  // simdjson's reader rounds correctly; it gives infinity past the largest double and zero below
  // the smallest.
  value = simdjson::internal::from_chars(text.data(), text.data() + text.size());
  if (std::isinf(value)) return false;
  if (value != 0) return true;
  for (const char c : text) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return false;
  }
  return true;
}

std::string fixed_text_portable(double value) {
  // The fewest significant digits that read back as `value`, placed by their exponent.
  std::array<char, 40> buffer{};
  for (int precision = 0; precision <= 17; ++precision) {
    std::snprintf(buffer.data(), buffer.size(), "%.*e", precision, value);
    if (std::strtod(buffer.data(), nullptr) == value) break;
  }
  const std::string_view scientific(buffer.data());
  std::string text;
  std::size_t index = 0;
  if (scientific[0] == '-') {
    text.push_back('-');
    index = 1;
  }
  std::string digits;
  for (; scientific[index] != 'e'; ++index) {
    if (scientific[index] != '.') digits.push_back(scientific[index]);
  }
  const long exponent = std::strtol(scientific.data() + index + 1, nullptr, 10);
  const auto count = static_cast<long>(digits.size());
  if (exponent >= count - 1) {
    // An integer is written with all its digits, as the standard form writes it: the exact
    // value, not the shortest digits padded with zeros.
    std::array<char, 320> integer{};
    std::snprintf(integer.data(), integer.size(), "%.0f", std::fabs(value));
    text += integer.data();
  } else if (exponent >= 0) {
    text.append(digits, 0, static_cast<std::size_t>(exponent + 1));
    text.push_back('.');
    text.append(digits, static_cast<std::size_t>(exponent + 1));
  } else {
    text += "0.";
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text += digits;
  }
  return text;
}

#ifdef __wasm__

bool read_double(std::string_view text, double& value) { return read_double_portable(text, value); }

std::string fixed_text(double value) { return fixed_text_portable(value); }

#else

bool read_double(std::string_view text, double& value) {
  return std::from_chars(text.data(), text.data() + text.size(), value).ec !=
         std::errc::result_out_of_range;
}

std::string fixed_text(double value) {
  std::array<char, 400> buffer{};
  const auto written =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return std::string(buffer.data(), written.ptr);
}

#endif

}  // namespace zenvora::formats
