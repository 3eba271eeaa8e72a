#pragma once

#include <cstddef>
#include <functional>

namespace zenvora::core {

/// Runs `body(i)` for every i below `count` on the process-wide work-stealing pool and returns
/// when all have finished. A single element runs on the calling thread. `body` must not throw
/// and must write its result at its own index, so that results never depend on the split.
void parallel_for_index(std::size_t count, const std::function<void(std::size_t)>& body);

}  // namespace zenvora::core
