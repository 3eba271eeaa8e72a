/*
 * Checks the promises that callers of the pool build on: each index is visited once, a call
 * returns only after its elements have finished, and small or limited work stays on the calling
 * thread. The sized overload is tested on both sides of kPoolMinimumBytes and at several multiples
 * of it. TaskGroup is tested for waiting both when asked and on destruction. Bodies that may run
 * on several threads use atomics or write to separate elements.
 */
#include "zenvora/parallel/thread_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

namespace zenvora::parallel {
namespace {

// The counters are atomic so that an index visited twice at the same time still counts as two.
// They are copied into plain ints because atomics can't be copied along with a vector or compared
// as one.
std::vector<int> visit_counts(std::size_t count) {
  std::vector<std::atomic<int>> visits(count);
  parallel_for_index(count, [&](std::size_t index) { visits[index].fetch_add(1); });
  std::vector<int> counts;
  for (const std::atomic<int>& visit : visits) counts.push_back(visit.load());
  return counts;
}

TEST(ParallelForIndex, VisitsEveryIndexExactlyOnce) {
  for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                            std::size_t{1000}, std::size_t{100000}}) {
    EXPECT_EQ(visit_counts(count), std::vector<int>(count, 1)) << count << " elements";
  }
}

TEST(ParallelForIndex, RunsASingleElementOnTheCallingThread) {
  // A default thread id equals that of no running thread, so the test also fails if the body never
  // runs.
  std::thread::id ran_on;
  parallel_for_index(1, [&](std::size_t) { ran_on = std::this_thread::get_id(); });
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(ParallelForIndex, RunsEverythingOnTheCallingThreadWhenLimitedToOne) {
  // Workers woken by an earlier stage are awake when the limit is set.
  std::vector<int> warm_up = visit_counts(100000);
  // The limit holds until this object is destroyed at the end of the test, so it must stay a named
  // variable.
  PoolLimit one_thread(1);
  ASSERT_EQ(pool_threads(), 1u);
  std::vector<std::thread::id> ran_on(64);
  parallel_for_index(ran_on.size(),
                     [&](std::size_t index) { ran_on[index] = std::this_thread::get_id(); });
  EXPECT_EQ(ran_on, std::vector<std::thread::id>(64, std::this_thread::get_id()));
}

TEST(ParallelForIndex, ReturnsOnlyWhenEveryElementHasFinished) {
  std::atomic<int> finished{0};
  parallel_for_index(64, [&](std::size_t) {
    // The pause gives a call that returned too early time to be caught with fewer than 64
    // finished.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    finished.fetch_add(1);
  });
  EXPECT_EQ(finished.load(), 64);
}

TEST(ParallelForIndex, KeepsASmallInputOnTheCallingThreadInOrder) {
  // Neither `order` nor `all_here` is synchronized; that is sound only while the work stays below
  // the minimum and runs on this thread.
  std::vector<std::size_t> order;
  const std::thread::id caller = std::this_thread::get_id();
  bool all_here = true;
  parallel_for_index(100, kPoolMinimumBytes - 1, [&](std::size_t index) {
    all_here = all_here && std::this_thread::get_id() == caller;
    order.push_back(index);
  });
  EXPECT_TRUE(all_here);
  ASSERT_EQ(order.size(), 100u);
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);

  // Exactly kPoolMinimumBytes is no longer small, so this stage may use the pool and needs atomic
  // counters.
  std::vector<std::atomic<int>> visits(1000);
  parallel_for_index(visits.size(), kPoolMinimumBytes,
                     [&](std::size_t index) { visits[index].fetch_add(1); });
  for (const std::atomic<int>& visit : visits) EXPECT_EQ(visit.load(), 1);
}

// A stage of a few times the minimum wakes about one thread per kPoolMinimumBytes, not the whole
// pool, and still visits every index once; a large one gets every thread.
TEST(ParallelForIndex, AMidSizedInputRunsOnAFewThreads) {
  struct Row {
    std::size_t work_bytes;
    std::size_t most_threads;
  };
  // Read outside any small arena, this is the whole pool's size. It caps the expectation below,
  // because a machine with few threads never gets the larger arenas.
  const std::size_t all = pool_threads();
  // The work divided by the minimum picks the arena: 1 and 2 fit two threads, 3 and 4 fit four,
  // and 64 exceeds both sizes and goes to the whole pool.
  for (const Row row :
       {Row{kPoolMinimumBytes, 2}, Row{2 * kPoolMinimumBytes, 2}, Row{3 * kPoolMinimumBytes, 4},
        Row{4 * kPoolMinimumBytes, 4}, Row{64 * kPoolMinimumBytes, all}}) {
    std::vector<std::atomic<int>> visits(2000);
    std::atomic<std::size_t> seen_threads{0};
    parallel_for_index(visits.size(), row.work_bytes, [&](std::size_t index) {
      visits[index].fetch_add(1);
      // Inside the body this gives the limit of the arena the element runs in, not the number of
      // threads that joined, so the result doesn't depend on scheduling.
      std::size_t threads = pool_threads();
      std::size_t before = seen_threads.load();
      // Keeps the maximum across threads: a failed exchange reloads `before`, and the loop ends
      // once the stored value is at least `threads`.
      while (threads > before && !seen_threads.compare_exchange_weak(before, threads)) {
      }
    });
    for (const std::atomic<int>& visit : visits) ASSERT_EQ(visit.load(), 1) << row.work_bytes;
    EXPECT_EQ(seen_threads.load(), std::min(row.most_threads, all)) << row.work_bytes;
  }
}

TEST(TaskGroup, EveryTaskHasFinishedWhenWaitOrTheDestructorReturns) {
  std::atomic<int> finished{0};
  const auto task = [&finished] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    finished.fetch_add(1);
  };
  TaskGroup tasks;
  for (int i = 0; i < 16; ++i) tasks.run(task);
  tasks.wait();
  EXPECT_EQ(finished.load(), 16);
  {
    // No wait() here: leaving the block must itself wait for the second 16 tasks, bringing the
    // total to 32.
    TaskGroup more;
    for (int i = 0; i < 16; ++i) more.run(task);
  }
  EXPECT_EQ(finished.load(), 32);
}

}  // namespace
}  // namespace zenvora::parallel
