#pragma once

#include <optional>
#include <string>

#include "zenvora/sourcemap/error.h"

namespace zenvora::parallel {

/// The binding's own failure kinds.
enum class BindingErrorKind {
  Internal,  // an engine operation failed
  // Neither writer can fail today (see encode_document); the two kinds stay so that the error
  // texts JavaScript may see keep their names should a writer ever fail.
  JsonSerialization,  // the document writer failed
  Utf8Encoding,       // the mappings writer failed
  OutOfMemory,        // an allocation failed
};

/// A failure of a model or an output step on its way to JavaScript.
struct BindingError {
  std::optional<std::string> detail;
  BindingErrorKind kind = BindingErrorKind::Internal;

  /// An Internal error carrying the engine error's reason as detail; the engine kind is not kept.
  static BindingError from_engine(sourcemap::SourceMapError error);

  /// "[Zenvora-SourceMap] " + the kind's text, then ", " + detail when present.
  std::string reason() const;

  /// An OutOfMemory error without detail; making it allocates nothing.
  static BindingError out_of_memory() noexcept;

  friend bool operator==(const BindingError&, const BindingError&) = default;
};

}  // namespace zenvora::parallel
