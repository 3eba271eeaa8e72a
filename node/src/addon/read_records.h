#pragma once

#include <string>
#include <vector>

#include "array_texts.h"
#include "node_api_error.h"
#include "zenvora/record/vlq_map.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::binding {

/// Converts every text to UTF-8 and reads it into a record on the thread pool, releasing each
/// text once read; record i comes from text i. When texts are invalid, fails with InvalidArg
/// naming the lowest failing index and its read fault; when memory runs out before that index,
/// fails with GenericFailure "[Zenvora-SourceMap] Out of memory".
Result<std::vector<record::VlqMap>, NodeApiError> read_records(std::vector<Utf16Text>& texts);

}  // namespace zenvora::binding
