#pragma once

#include <cstddef>
#include <optional>

#include "zenvora/sourcemap/encoded_map.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::chain {

/// The native record behind one JavaScript SourceMap instance: the engine map until its first
/// output call, then only the encoded form that call made (see encode_document in pipeline.h).
/// Nothing changes a result once made, so from then on its document is written from the
/// encoded form, and a copy (newFromExternalSourcemap) copies that alone.
struct NativeSourceMap {
  // Empty once `last_encoded` is present: its decoded segments take several times the size of
  // their mappings text.
  sourcemap::SourceMap map;
  // The mappings text with the map's tables.
  std::optional<sourcemap::EncodedMap> last_encoded;
};

/// An estimate of the bytes the record holds: its texts, lists and mapping entries, the tables'
/// hash indexes left out. Takes time in proportion to the number of texts.
std::size_t record_bytes(const NativeSourceMap& record) noexcept;

}  // namespace zenvora::chain
