#pragma once

#include <cstddef>
#include <functional>

namespace zenvora::core {

/// Runs `body(i)` for every i below `count` on the process-wide work-stealing pool and returns
/// when all have finished. A single element runs on the calling thread. `body` must not throw
/// and must write its result at its own index, so that results never depend on the split.
void parallel_for_index(std::size_t count, const std::function<void(std::size_t)>& body);

/// The number of threads that work on the pool's tasks, the calling thread included.
std::size_t pool_threads() noexcept;

/// Below this many bytes of input, a stage's work costs less than waking the pool's workers for
/// it (tens of microseconds each, then slower work on a cold cache), so it runs on the calling
/// thread alone.
inline constexpr std::size_t kPoolMinimumBytes = std::size_t{256} << 10;

}  // namespace zenvora::core
