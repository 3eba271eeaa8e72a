#pragma once

// The parallel runtime: the one place that knows whether the build has a thread pool. With
// threads (CMake option ZV_THREADS, the default) it runs on oneTBB's process-wide work-stealing
// pool; without (the WebAssembly build, or ZV_THREADS=OFF) every task runs on the calling thread,
// in order, and gives the same results.

#include <cstddef>
#include <functional>
#include <memory>

#include "zenvora/parallel/index_body.h"

namespace zenvora::parallel {

/// Below this many bytes of input, a stage's work costs less than waking the pool's workers for
/// it (tens of microseconds each, then slower work on a cold cache), so it runs on the calling
/// thread alone.
inline constexpr std::size_t kPoolMinimumBytes = std::size_t{256} << 10;

/// Runs `body(i)` for every i below `count` on the process-wide work-stealing pool and returns
/// when all have finished. A single element runs on the calling thread. `body` must not throw
/// and must write its result at its own index, so that results never depend on the split.
void parallel_for_index(std::size_t count, IndexBody body);

/// As parallel_for_index, but runs every index on the calling thread, in order, when
/// `work_bytes` (the size of the input the indices work on) is below kPoolMinimumBytes.
void parallel_for_index(std::size_t count, std::size_t work_bytes, IndexBody body);

/// The number of threads that work on the pool's tasks, the calling thread included.
std::size_t pool_threads() noexcept;

/// The number of threads the pool has with no limit set: the machine's cores (1 without threads).
std::size_t default_pool_threads() noexcept;

/// Limits the pool to `threads` threads, the calling thread included, for its lifetime.
class PoolLimit {
 public:
  explicit PoolLimit(std::size_t threads);
  PoolLimit(const PoolLimit&) = delete;
  PoolLimit& operator=(const PoolLimit&) = delete;
  ~PoolLimit();

 private:
  struct Control;
  std::unique_ptr<Control> control_;
};

/// Tasks that run on one worker of the pool while the caller carries on (without threads: at
/// once, on the calling thread). Every task handed over has finished by the time `wait` (or the
/// destructor) returns. Tasks must not throw.
class TaskGroup {
 public:
  TaskGroup();
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;
  ~TaskGroup();

  /// Starts `task`; may throw std::bad_alloc when memory runs out.
  void run(std::function<void()> task);

  /// Returns once every task handed over has finished.
  void wait();

 private:
  struct Group;
  std::unique_ptr<Group> group_;
};

}  // namespace zenvora::parallel
