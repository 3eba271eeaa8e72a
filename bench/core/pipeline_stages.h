#pragma once

// The benchmarks time the core's own stages (zenvora/core/pipeline.h), called in the order the
// binding calls them; all they add is the first stage, taking a case's texts.

#include <vector>

#include "case_texts.h"
#include "zenvora/core/pipeline.h"
#include "zenvora/record/vlq_map.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::bench {

/// core::read_records on the texts of `texts`, borrowed in place as the binding's are.
Result<std::vector<record::VlqMap>, core::ReadFailure> read_records(const CaseTexts& texts);

}  // namespace zenvora::bench
