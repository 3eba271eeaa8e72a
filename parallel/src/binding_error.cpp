#include "zenvora/parallel/binding_error.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace zenvora::parallel {

namespace {

constexpr std::string_view kPrefix = "[Zenvora-SourceMap] ";

// Indexed by the kind's value, in the order the enumeration declares them.
constexpr std::array<std::string_view, 4> kKindTexts = {
    "Internal SourceMap Error", "JSON Serialization Error", "UTF8 Encoding Error", "Out of memory"};

constexpr std::string_view kind_text(BindingErrorKind kind) noexcept {
  const auto index = static_cast<std::size_t>(kind);
  return index < kKindTexts.size() ? kKindTexts[index] : kKindTexts[0];
}

}  // namespace

BindingError BindingError::from_engine(sourcemap::SourceMapError error) {
  return BindingError{std::move(error.reason), BindingErrorKind::Internal};
}

BindingError BindingError::out_of_memory() noexcept {
  return BindingError{std::nullopt, BindingErrorKind::OutOfMemory};
}

std::string BindingError::reason() const {
  const std::string_view kind_part = kind_text(kind);
  std::string text;
  text.reserve(kPrefix.size() + kind_part.size() + (detail ? detail->size() + 2 : 0));
  text.append(kPrefix).append(kind_part);
  if (detail) text.append(", ").append(*detail);
  return text;
}

}  // namespace zenvora::parallel
