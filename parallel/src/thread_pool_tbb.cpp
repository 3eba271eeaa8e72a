// The parallel runtime on oneTBB (ZV_THREADS=ON).
#include "zenvora/parallel/thread_pool.h"

#include <algorithm>
#include <utility>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

namespace zenvora::parallel {

void parallel_for_index(std::size_t count, IndexBody body) {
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

namespace {

// Arenas of 2 and 4 threads, the calling thread included, made on first use. Larger stages use
// the whole pool: at 2 MiB of input eight threads were already slower than all of them.
constexpr std::size_t kArenaSizes = 2;

tbb::task_arena& small_arena(std::size_t size_index) {
  static tbb::task_arena arenas[kArenaSizes] = {tbb::task_arena(2), tbb::task_arena(4)};
  return arenas[size_index];
}

// The tasks of every TaskGroup run in an arena of their own with one worker slot: they release
// memory, which one thread does about as fast as several, while a task run in the whole pool's
// arena wakes every worker (on a busy machine, kernel time far beyond the task's own). Being
// apart from the stages' arenas, they never hold a worker that a stage would have had.
// On a machine of one core the pool has no worker: an arena of two would ask for one, which
// oneTBB refuses with a warning on the standard error, so the tasks wait for `wait` instead.
tbb::task_arena& task_group_arena() {
  static tbb::task_arena arena(std::min(2, tbb::info::default_concurrency()));
  return arena;
}

}  // namespace

void parallel_for_index(std::size_t count, std::size_t work_bytes, IndexBody body) {
  if (work_bytes < kPoolMinimumBytes) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  // A stage of a few times kPoolMinimumBytes gains nothing from more threads than that, and on a
  // busy machine every worker woken costs kernel time: it runs in an arena of about one thread
  // per kPoolMinimumBytes.
  const std::size_t wanted = work_bytes / kPoolMinimumBytes;
  for (std::size_t size_index = 0; size_index < kArenaSizes; ++size_index) {
    const std::size_t size = std::size_t{2} << size_index;
    if (wanted > size) continue;
    if (size >= pool_threads()) break;
    small_arena(size_index).execute([&] { parallel_for_index(count, body); });
    return;
  }
  parallel_for_index(count, body);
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

// The limit is made in place: a tbb::global_control is registered by its constructor and
// unregistered by its destructor, so a copied one would leave no limit in force.
struct PoolLimit::Control {
  explicit Control(std::size_t threads)
      : limit(tbb::global_control::max_allowed_parallelism, threads) {}
  tbb::global_control limit;
};

PoolLimit::PoolLimit(std::size_t threads) : control_(std::make_unique<Control>(threads)) {}

PoolLimit::~PoolLimit() = default;

struct TaskGroup::Group {
  tbb::task_group tasks;
};

TaskGroup::TaskGroup() : group_(std::make_unique<Group>()) {}

TaskGroup::~TaskGroup() { wait(); }

void TaskGroup::run(std::function<void()> task) {
  task_group_arena().execute([&] { group_->tasks.run(std::move(task)); });
}

void TaskGroup::wait() {
  task_group_arena().execute([&] { group_->tasks.wait(); });
}

}  // namespace zenvora::parallel
