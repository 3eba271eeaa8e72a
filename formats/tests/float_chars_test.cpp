/*
 * Runs two conversions, double to text and text to double, in their portable and standard forms
 * side by side and demands equal outcomes. Both tests take hand-picked edge values first, then up
 * to 2000 random bit patterns from a fixed seed, so a failure can be repeated. For reading, the
 * range verdict is compared first and the number only when it is in range.
 */
#include "float_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zenvora::formats {
namespace {

// The portable forms stand in for the standard ones in the WebAssembly build: natively, they must
// give what the standard ones give.
TEST(FloatChars, PortableFixedTextIsTheStandardOne) {
  // Both zeros test the sign, and 5e-324 is the smallest positive double.
  std::vector<double> values = {0.0,       -0.0,    1.0,    -20.0,   0.5,    0.1,
                                1e-7,      123.45,  1e21,   1e22,    3.0e-5, 2.5e15,
                                1.0 / 3.0, -7e-300, 5e-324, 1.7e308, 0.3,    9007199254740993.0};
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    values.push_back(value);
    // Values near 1 have digits on both sides of the point.
    values.push_back(static_cast<double>(random() % 1000000) / 1000.0);
  }
  for (const double value : values) {
    EXPECT_EQ(fixed_text_portable(value), fixed_text(value)) << value;
  }
}

TEST(FloatChars, PortableReadingIsTheStandardOne) {
  struct Case {
    const char* text;
    bool in_range;
  };
  // 1e-400 has a nonzero digit but underflows, so it is out of range; 0e-400 is exactly zero and
  // stays in range.
  const Case cases[] = {
      {"0.0", true},
      {"-0.0", true},
      {"1.5", true},
      {"0.1", true},
      {"1e308", true},
      {"1e309", false},
      {"-1e400", false},
      {"1e-400", false},
      {"0e-400", true},
      {"0.000e5", true},
      {"2.2250738585072011e-308", true},
      {"4.9e-324", true},
      {"123456789012345678901234567890", true},
      {"7.25E+2", true},
  };
  for (const Case& c : cases) {
    double standard = 0;
    double portable = 0;
    EXPECT_EQ(read_double(c.text, standard), c.in_range) << c.text;
    EXPECT_EQ(read_double_portable(c.text, portable), c.in_range) << c.text;
    if (c.in_range) {
      // Comparing bits tells -0.0 from 0.0, which == treats as equal.
      EXPECT_EQ(std::bit_cast<uint64_t>(portable), std::bit_cast<uint64_t>(standard)) << c.text;
    }
  }
  std::mt19937_64 random(11);
  for (int i = 0; i < 2000; ++i) {
    const double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    // The extra exponent runs from -20 to 19, so a value of 1e300 can become 1e319, past the
    // largest double.
    const std::string text =
        std::to_string(value) + "e" + std::to_string(static_cast<int>(random() % 40) - 20);
    double standard = 0;
    double portable = 0;
    const bool in_range = read_double(text, standard);
    ASSERT_EQ(read_double_portable(text, portable), in_range) << text;
    if (in_range) {
      EXPECT_EQ(portable, standard) << text;
    }
  }
}

}  // namespace
}  // namespace zenvora::formats
