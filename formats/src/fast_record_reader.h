#pragma once

#include <cstddef>
#include <optional>

#include "zenvora/formats/vlq_map.h"

namespace zenvora::formats {

/// Reads the `length` bytes at `data` into a record with simdjson, in place when `capacity`
/// leaves simdjson's padding after them; gives nothing for any text it does not accept as a
/// record, leaving the verdict and the fault to the exact reader.
std::optional<VlqMap> read_record_fast(const char* data, std::size_t length, std::size_t capacity);

}  // namespace zenvora::formats
