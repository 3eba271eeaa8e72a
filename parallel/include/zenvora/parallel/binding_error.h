#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "zenvora/sourcemap/error.h"

namespace zenvora::parallel {

/// What failed, for every layer above the engine. Each kind's fixed text lives in
/// binding_error.cpp alone.
enum class BindingErrorKind {
  Internal,  // an engine operation failed
  // Neither writer can fail today (see encode_document); the two kinds stay so that the error
  // texts JavaScript may see keep their names should a writer ever fail.
  JsonSerialization,  // the document writer failed
  Utf8Encoding,       // the mappings writer failed
  OutOfMemory,        // an allocation failed
  InvalidInput,       // a map text or a tree that a layer refuses; the detail says why
};

/// The one failure record of the layers above the engine (parallel, formats' callers, chain,
/// tree) on its way to JavaScript: a kind, a detail, and the index of the map at fault when
/// there is one. Context is added on the way up with `with_context` and `with_map_index`, or
/// with `ZV_TRY_WITH` / `ZV_ASSIGN_OR_RETURN_WITH` and `in_context` / `at_map`.
struct BindingError {
  std::optional<std::string> detail;
  BindingErrorKind kind = BindingErrorKind::Internal;
  std::optional<std::size_t> map_index = std::nullopt;

  /// An Internal error carrying the engine error's reason as detail; the engine kind is not kept.
  static BindingError from_engine(sourcemap::SourceMapError error);

  /// An OutOfMemory error without detail or index; making it allocates nothing.
  static BindingError out_of_memory() noexcept;

  /// An InvalidInput error whose reason is `why`.
  static BindingError invalid_input(std::string why);

  /// The InvalidInput error of an input map text that is no map: naming map `index`, with the
  /// reason "Failed to parse source map at index `index`: " + `fault`.
  static BindingError unreadable_map(std::size_t index, std::string fault);

  /// For InvalidInput the detail alone; for every other kind "[Zenvora-SourceMap] " + the kind's
  /// text, then ", " + detail when present. The map index is not part of it.
  std::string reason() const;

  bool is_out_of_memory() const noexcept { return kind == BindingErrorKind::OutOfMemory; }

  /// The same error naming map `index`, unless it names one already (the innermost map is the
  /// one at fault) or memory ran out (which no map is at fault for).
  BindingError with_map_index(std::size_t index) &&;

  /// The same error with `context` + ": " put before its detail (the detail becomes `context`
  /// alone when there was none); out of memory stays as it is.
  BindingError with_context(std::string_view context) &&;

  friend bool operator==(const BindingError&, const BindingError&) = default;
};

/// For ZV_TRY_WITH / ZV_ASSIGN_OR_RETURN_WITH: names map `index` in the error passed on.
inline auto at_map(std::size_t index) {
  return [index](BindingError error) { return std::move(error).with_map_index(index); };
}

/// For ZV_TRY_WITH / ZV_ASSIGN_OR_RETURN_WITH: puts `context` before the error's detail.
inline auto in_context(std::string context) {
  return [context = std::move(context)](BindingError error) {
    return std::move(error).with_context(context);
  };
}

}  // namespace zenvora::parallel
