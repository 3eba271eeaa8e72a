// The parallel runtime without threads (ZV_THREADS=OFF, the WebAssembly build): every task runs
// on the calling thread, in order.
#include "zenvora/parallel/thread_pool.h"

namespace zenvora::parallel {

void parallel_for_index(std::size_t count, IndexBody body) {
  for (std::size_t i = 0; i < count; ++i) body(i);
}

void parallel_for_index(std::size_t count, std::size_t /*work_bytes*/, IndexBody body) {
  parallel_for_index(count, body);
}

std::size_t pool_threads() noexcept { return 1; }

std::size_t default_pool_threads() noexcept { return 1; }

struct PoolLimit::Control {};

PoolLimit::PoolLimit(std::size_t /*threads*/) {}

PoolLimit::~PoolLimit() = default;

struct TaskGroup::Group {};

TaskGroup::TaskGroup() = default;

TaskGroup::~TaskGroup() = default;

void TaskGroup::run(std::function<void()> task) { task(); }

void TaskGroup::wait() {}

}  // namespace zenvora::parallel
