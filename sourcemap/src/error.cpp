#include "zenvora/sourcemap/error.h"

#include <array>
#include <cstddef>

namespace zenvora::sourcemap {
namespace {

// Indexed by the kind's value, in the order the enumeration declares them.
constexpr std::array<std::string_view, 7> kKindNames = {
    "NegativeValue", "ValueTooLarge",       "VlqUnexpectedEnd",      "VlqInvalidBase64",
    "VlqOverflow",   "NameIndexOutOfRange", "SourceIndexOutOfRange",
};

}  // namespace

std::string_view to_string(SourceMapErrorKind kind) noexcept {
  const auto index = static_cast<std::size_t>(kind);
  return index < kKindNames.size() ? kKindNames[index] : "Unknown";
}

}  // namespace zenvora::sourcemap
