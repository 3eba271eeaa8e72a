#pragma once

// The benchmarks time the mergeMaps model's own stages (zenvora/chain/pipeline.h), called in the
// order the binding calls them; all they add is the first stage, taking a case's texts.

#include <vector>

#include "case_texts.h"
#include "zenvora/chain/pipeline.h"
#include "zenvora/formats/vlq_map.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::bench {

/// chain::read_records on the texts of `texts`, borrowed in place as the binding's are.
chain::RecordsResult read_records(const CaseTexts& texts);

}  // namespace zenvora::bench
