#pragma once

#include <cstddef>
#include <functional>

namespace zenvora::core {

/// Below this many bytes of input, a stage's work costs less than waking the pool's workers for
/// it (tens of microseconds each, then slower work on a cold cache), so it runs on the calling
/// thread alone.
inline constexpr std::size_t kPoolMinimumBytes = std::size_t{256} << 10;

/// Runs `body(i)` for every i below `count` on the process-wide work-stealing pool and returns
/// when all have finished. A single element runs on the calling thread. `body` must not throw
/// and must write its result at its own index, so that results never depend on the split.
void parallel_for_index(std::size_t count, const std::function<void(std::size_t)>& body);

/// As parallel_for_index, but runs every index on the calling thread, in order, when
/// `work_bytes` (the size of the input the indices work on) is below kPoolMinimumBytes.
void parallel_for_index(std::size_t count, std::size_t work_bytes,
                        const std::function<void(std::size_t)>& body);

/// The number of threads that work on the pool's tasks, the calling thread included.
std::size_t pool_threads() noexcept;

}  // namespace zenvora::core
