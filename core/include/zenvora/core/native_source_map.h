#pragma once

#include <cstddef>
#include <optional>

#include "zenvora/sourcemap/encoded_map.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::core {

/// The native record behind one JavaScript SourceMap instance: the engine map and the encoded
/// form made by the last output call (see encode_document in pipeline.h).
struct NativeSourceMap {
  sourcemap::SourceMap map;
  // Written by every output call and read by none: the record keeps the last encoded form as
  // part of its state (an instance copied through an external value carries it along). It
  // owns copies of the tables because the document is written from it.
  std::optional<sourcemap::EncodedMap> last_encoded;
};

/// An estimate of the bytes the record holds: its texts, lists and mapping entries, the tables'
/// hash indexes left out. Takes time in proportion to the number of lines and texts.
std::size_t record_bytes(const NativeSourceMap& record) noexcept;

}  // namespace zenvora::core
