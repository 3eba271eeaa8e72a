#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zenvora/sourcemap/result.h"

namespace zenvora::sourcemap {

/// What went wrong in an engine operation.
enum class SourceMapErrorKind {
  NegativeValue,
  ValueTooLarge,
  VlqUnexpectedEnd,
  VlqInvalidBase64,
  VlqOverflow,
  NameIndexOutOfRange,
  SourceIndexOutOfRange,
};

/// The engine's one error record. No engine operation fills `reason`; callers that wrap the
/// error append it to their message when present.
struct SourceMapError {
  SourceMapErrorKind kind;
  // Never set by the engine today; kept so that an operation can explain a failure without
  // changing what BindingError::from_engine passes on (it becomes the error's detail).
  std::optional<std::string> reason;

  friend bool operator==(const SourceMapError&, const SourceMapError&) = default;
};

/// The kind's name as written in code ("VlqOverflow"), for test output and diagnostics.
std::string_view to_string(SourceMapErrorKind kind) noexcept;

/// Success, or one SourceMapError.
using Status = Result<void, SourceMapError>;

}  // namespace zenvora::sourcemap
