#pragma once

#include <string_view>

#include "zenvora/record/vlq_map.h"

namespace zenvora::record {

/// Reads `json` into a record byte by byte, with the exact fault and position of the first thing
/// wrong; the authority on what a record text is, used whenever the fast reader declines.
Result<VlqMap, VlqMapReadFault> read_record_exact(std::string_view json);

}  // namespace zenvora::record
