#pragma once

#include "zenvora/parallel/thread_pool.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::parallel {

/// Releases maps on the thread pool while the caller carries on: freeing a large map takes
/// milliseconds on one thread. Small maps are released at once on the calling thread. Every map
/// handed over is released by the time the destructor returns (its task group waits).
class BackgroundRelease {
 public:
  /// Takes `map` and releases it on the pool.
  void release(sourcemap::SourceMap&& map);

 private:
  TaskGroup group_;
};

}  // namespace zenvora::parallel
