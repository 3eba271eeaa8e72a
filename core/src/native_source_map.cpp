#include "zenvora/core/native_source_map.h"

#include "zenvora/sourcemap/json_writer.h"
#include "zenvora/sourcemap/vlq_writer.h"

namespace zenvora::core {

Result<std::string, BindingError> encode_document(NativeSourceMap& record) {
  // Both writers are infallible: the mappings text is ASCII and every document field is
  // present, so neither the Utf8Encoding nor the JsonSerialization kind arises here.
  record.last_encoded = sourcemap::write_vlq(record.map);
  return sourcemap::to_json(*record.last_encoded);
}

}  // namespace zenvora::core
