#pragma once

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
/// the JSON document text.
Result<std::string, BindingError> encode_document(NativeSourceMap& record);

}  // namespace zenvora::core
