// The parallel runtime on oneTBB (ZV_THREADS=ON).
#include "zenvora/core/thread_pool.h"

#include <algorithm>
#include <utility>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

namespace zenvora::core {

void parallel_for_index(std::size_t count, const std::function<void(std::size_t)>& body) {
  if (count == 0) return;
  // A single element is not worth a hand-off to the pool.
  if (count == 1) {
    body(0);
    return;
  }
  // Grain 1 with the default (auto) partitioner: the range is halved until there are about as
  // many pieces as pool threads, and idle threads steal the rest. The calling thread blocks
  // inside and works on pieces meanwhile, so a pool limited to one thread runs them all here.
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 1),
                    [&body](const tbb::blocked_range<std::size_t>& range) {
                      for (std::size_t i = range.begin(); i != range.end(); ++i) body(i);
                    });
}

void parallel_for_index(std::size_t count, std::size_t work_bytes,
                        const std::function<void(std::size_t)>& body) {
  if (work_bytes >= kPoolMinimumBytes) return parallel_for_index(count, body);
  for (std::size_t i = 0; i < count; ++i) body(i);
}

std::size_t pool_threads() noexcept {
  // A tbb::global_control limit does not change the arena's own concurrency, only how many
  // threads join it.
  const auto arena = static_cast<std::size_t>(tbb::this_task_arena::max_concurrency());
  return std::min(arena,
                  tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
}

std::size_t default_pool_threads() noexcept {
  return static_cast<std::size_t>(tbb::info::default_concurrency());
}

struct PoolLimit::Control {
  tbb::global_control limit;
};

PoolLimit::PoolLimit(std::size_t threads)
    : control_(std::make_unique<Control>(
          Control{{tbb::global_control::max_allowed_parallelism, threads}})) {}

PoolLimit::~PoolLimit() = default;

struct TaskGroup::Group {
  tbb::task_group tasks;
};

TaskGroup::TaskGroup() : group_(std::make_unique<Group>()) {}

TaskGroup::~TaskGroup() { wait(); }

void TaskGroup::run(std::function<void()> task) { group_->tasks.run(std::move(task)); }

void TaskGroup::wait() { group_->tasks.wait(); }

}  // namespace zenvora::core
