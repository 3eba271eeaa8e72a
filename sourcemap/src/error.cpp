#include "zenvora/sourcemap/error.h"

namespace zenvora::sourcemap {

std::string_view to_string(SourceMapErrorKind kind) noexcept {
  switch (kind) {
    case SourceMapErrorKind::NegativeValue:
      return "NegativeValue";
    case SourceMapErrorKind::ValueTooLarge:
      return "ValueTooLarge";
    case SourceMapErrorKind::VlqUnexpectedEnd:
      return "VlqUnexpectedEnd";
    case SourceMapErrorKind::VlqInvalidBase64:
      return "VlqInvalidBase64";
    case SourceMapErrorKind::VlqOverflow:
      return "VlqOverflow";
    case SourceMapErrorKind::NameIndexOutOfRange:
      return "NameIndexOutOfRange";
    case SourceMapErrorKind::SourceIndexOutOfRange:
      return "SourceIndexOutOfRange";
  }
  return "Unknown";
}

}  // namespace zenvora::sourcemap
