#include "zenvora/parallel/first_failure.h"

#include <utility>

namespace zenvora::parallel {

void FirstFailure::offer(BindingError error) {
  // A failing worker must never wait for another one: whoever holds the lock is storing an
  // error already, so this one is dropped.
  if (lock_.try_lock()) {
    if (!slot_) slot_ = std::move(error);
    lock_.unlock();
  }
  stop_.store(true, std::memory_order_release);
}

std::optional<BindingError> FirstFailure::take() {
  std::lock_guard guard(lock_);
  return std::exchange(slot_, std::nullopt);
}

}  // namespace zenvora::parallel
