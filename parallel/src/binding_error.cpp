/*
 * Makes the failure values and turns them into text. The kind selects its fixed text only when
 * reason() runs, while context gathers in the detail as an error travels up. Both with_ methods
 * change the object in place and move it out, and they pass an out of memory error through
 * untouched, so no text is allocated for it.
 */
#include "zenvora/parallel/binding_error.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace zenvora::parallel {

namespace {

constexpr std::string_view kPrefix = "[Zenvora-SourceMap] ";

// Indexed by the kind's value, in the order the enumeration declares them. InvalidInput has no
// fixed text: its detail is the whole reason.
constexpr std::array<std::string_view, 5> kKindTexts = {"Internal SourceMap Error",
                                                        "JSON Serialization Error",
                                                        "UTF8 Encoding Error", "Out of memory", ""};

constexpr std::string_view kind_text(BindingErrorKind kind) noexcept {
  const auto index = static_cast<std::size_t>(kind);
  // A value beyond the table gets the Internal text instead of an out-of-range read.
  return index < kKindTexts.size() ? kKindTexts[index] : kKindTexts[0];
}

}  // namespace

BindingError BindingError::from_engine(sourcemap::SourceMapError error) {
  return BindingError{std::move(error.reason), BindingErrorKind::Internal, std::nullopt};
}

BindingError BindingError::out_of_memory() noexcept {
  return BindingError{std::nullopt, BindingErrorKind::OutOfMemory, std::nullopt};
}

BindingError BindingError::invalid_input(std::string why) {
  return BindingError{std::move(why), BindingErrorKind::InvalidInput, std::nullopt};
}

std::string BindingError::reason() const {
  if (kind == BindingErrorKind::InvalidInput) return detail.value_or(std::string{});
  const std::string_view kind_part = kind_text(kind);
  std::string text;
  // The extra 2 is the ", " before the detail: an Internal error with detail "x" reads
  // "[Zenvora-SourceMap] Internal SourceMap Error, x".
  text.reserve(kPrefix.size() + kind_part.size() + (detail ? detail->size() + 2 : 0));
  text.append(kPrefix).append(kind_part);
  if (detail) text.append(", ").append(*detail);
  return text;
}

BindingError BindingError::with_map_index(std::size_t index) && {
  if (!map_index && !is_out_of_memory()) map_index = index;
  return std::move(*this);
}

BindingError BindingError::with_context(std::string_view context) && {
  if (is_out_of_memory()) return std::move(*this);
  // Later context lands in front: detail "c" given "b" and then "a" becomes "a: b: c".
  std::string text(context);
  if (detail) text.append(": ").append(*detail);
  detail = std::move(text);
  return std::move(*this);
}

}  // namespace zenvora::parallel
