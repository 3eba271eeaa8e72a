#include "background_release.h"

#include <memory>
#include <utility>

namespace zenvora::core {

namespace {

// The pool calls its tasks as const objects, and may copy them: the map is shared, and released
// when the task runs.
struct ReleaseTask {
  mutable std::shared_ptr<sourcemap::SourceMap> map;
  void operator()() const { map.reset(); }
};

}  // namespace

void BackgroundRelease::release(sourcemap::SourceMap&& map) {
  group_.run(ReleaseTask{std::make_shared<sourcemap::SourceMap>(std::move(map))});
}

void BackgroundRelease::wait() { group_.wait(); }

}  // namespace zenvora::core
