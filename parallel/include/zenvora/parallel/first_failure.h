#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "zenvora/parallel/binding_error.h"

namespace zenvora::parallel {

/// The failure state shared by the workers of one build stage: the slot for the first error
/// and the flag that tells the other workers to stop taking views.
class FirstFailure {
 public:
  /// Stores `error` if the slot is free and its lock can be taken without waiting (otherwise the
  /// error is dropped), then raises the stop flag. Never blocks.
  void offer(BindingError error);

  /// Whether some worker has failed; workers read it between views.
  bool stop_requested() const noexcept { return stop_.load(std::memory_order_acquire); }

  /// The stored error, once every worker has finished; empty when none was stored.
  std::optional<BindingError> take();

 private:
  std::mutex lock_;
  std::optional<BindingError> slot_;
  std::atomic<bool> stop_{false};
};

}  // namespace zenvora::parallel
