#include "zenvora/parallel/background_release.h"

#include "zenvora/parallel/thread_pool.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace zenvora::parallel {

namespace {

// The pool calls its tasks as const objects, and std::function copies them: the map is shared,
// and released when the task runs.
struct ReleaseTask {
  mutable std::shared_ptr<sourcemap::SourceMap> map;
  void operator()() const { map.reset(); }
};

}  // namespace

void BackgroundRelease::release(sourcemap::SourceMap&& map) {
  // A small map is freed in microseconds, less than waking a pool worker for it takes.
  std::size_t bytes = map.mapping_lines.capacity_bytes();
  for (const std::string& content : map.sources_content) bytes += content.capacity();
  if (bytes < kPoolMinimumBytes) {
    const sourcemap::SourceMap released = std::move(map);
    return;
  }
  group_.run(ReleaseTask{std::make_shared<sourcemap::SourceMap>(std::move(map))});
}

}  // namespace zenvora::parallel
