#pragma once

#include <string>
#include <vector>

#include "array_texts.h"
#include "node_api_error.h"
#include "zenvora/binding/vlq_map.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::binding {

/// Reads every text into a record on the thread pool; record i comes from text i. When texts
/// are invalid, fails with InvalidArg naming the lowest failing index and its read fault.
Result<std::vector<VlqMap>, NodeApiError> read_records(const std::vector<PaddedText>& texts);

}  // namespace zenvora::binding
