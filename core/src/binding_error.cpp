/*
 * Builds binding errors and renders them as one message: the prefix, the kind's text and, when
 * there is one, the detail.
 */
#include "zenvora/core/binding_error.h"

#include <string_view>
#include <utility>

namespace zenvora::core {

namespace {

constexpr std::string_view kPrefix = "[Zenvora-SourceMap] ";

constexpr std::string_view kind_text(BindingErrorKind kind) noexcept {
  switch (kind) {
    case BindingErrorKind::Internal:
      return "Internal SourceMap Error";
    case BindingErrorKind::JsonSerialization:
      return "JSON Serialization Error";
    case BindingErrorKind::Utf8Encoding:
      return "UTF8 Encoding Error";
    case BindingErrorKind::OutOfMemory:
      return "Out of memory";
  }
  // Reached only by a value outside the enumerators, which then reads as Internal.
  return "Internal SourceMap Error";
}

}  // namespace

BindingError BindingError::from_engine(sourcemap::SourceMapError error) {
  return BindingError{std::move(error.reason), BindingErrorKind::Internal};
}

// Carries no detail, so making the error needs no allocation; reason() still allocates its text.
BindingError BindingError::out_of_memory() noexcept {
  return BindingError{std::nullopt, BindingErrorKind::OutOfMemory};
}

std::string BindingError::reason() const {
  const std::string_view kind_part = kind_text(kind);
  std::string text;
  // The 2 counts the ", " separator: "Out of memory" alone takes 20 + 13 = 33 bytes.
  text.reserve(kPrefix.size() + kind_part.size() + (detail ? detail->size() + 2 : 0));
  text.append(kPrefix).append(kind_part);
  if (detail) text.append(", ").append(*detail);
  return text;
}

}  // namespace zenvora::core
