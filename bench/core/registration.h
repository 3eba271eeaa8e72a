#pragma once

// The benchmarks of this program are registered at start-up, one set per generated case.

#include <vector>

#include "case_texts.h"

namespace zenvora::bench {

/// Registers one benchmark per stage of mergeMaps + toString for every case:
/// "stage/<case>/<stage>".
void register_stage_benchmarks(const std::vector<CaseTexts>& cases);

/// Registers the read and build stages together with the pool limited to one thread and with
/// all threads: "read_build/<case>/threads:<n>", and the same for 32 tasks of pure arithmetic:
/// "pool_control/threads:<n>".
void register_scaling_benchmarks(const std::vector<CaseTexts>& cases);

}  // namespace zenvora::bench
