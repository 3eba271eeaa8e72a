#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "zenvora/core/binding_error.h"
#include "zenvora/sourcemap/encoded_map.h"
#include "zenvora/sourcemap/result.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::core {

/// The native record behind one JavaScript SourceMap instance: the engine map and the encoded
/// form made by the last output call.
struct NativeSourceMap {
  sourcemap::SourceMap map;
  std::optional<sourcemap::EncodedMap> last_encoded;
};

/// Encodes the record's map (sorting its lines), keeps the result in `last_encoded` and returns
/// the JSON document text. Fails only with OutOfMemory.
Result<std::string, BindingError> encode_document(NativeSourceMap& record);

/// An estimate of the bytes the record holds: its texts, lists and mapping entries, the tables'
/// hash indexes left out. Takes time in proportion to the number of lines and texts.
std::size_t record_bytes(const NativeSourceMap& record) noexcept;

}  // namespace zenvora::core
