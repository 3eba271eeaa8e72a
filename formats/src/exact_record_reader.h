#pragma once

#include <string_view>

#include "zenvora/formats/vlq_map.h"

namespace zenvora::formats {

/// Reads `json` into a record byte by byte, with the exact fault and position of the first thing
/// wrong; the authority on what a record text is, used whenever the fast reader declines.
Result<VlqMap, ReadFault> read_record_exact(std::string_view json);

}  // namespace zenvora::formats
