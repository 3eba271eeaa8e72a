#pragma once

// Conversions between doubles and their text. The C++ library of the WebAssembly build
// (emscripten's libc++) has no floating-point std::from_chars or std::to_chars: there the
// portable forms below stand in; native builds use the standard ones.

#include <string>
#include <string_view>

namespace zenvora::formats {

/// Reads `text`, a number in JSON syntax, as the nearest double into `value`; returns false
/// when that is out of range (its magnitude rounds to infinity, or a non-zero text to zero).
bool read_double(std::string_view text, double& value);

/// The shortest text that reads back as the finite `value`, in positional notation ("20",
/// "0.5", "-0.001").
std::string fixed_text(double value);

/// The portable forms that read_double and fixed_text use where the standard ones are missing.
bool read_double_portable(std::string_view text, double& value);
std::string fixed_text_portable(double value);

}  // namespace zenvora::formats
