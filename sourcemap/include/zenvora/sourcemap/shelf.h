#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace zenvora::sourcemap {

/// Objects that hold memory (parsers, decoding buffers, blocks of text) kept between calls, so
/// that a later call reuses memory that is mapped already rather than faulting it in page by page
/// again. Holds at most `max_kept` objects of at most `max_bytes` each and `max_total_bytes` in
/// all, as `bytes_of(object)` counts them; any thread may take and give back.
template <class T, class BytesOf>
class Shelf {
 public:
  Shelf(std::size_t max_kept, std::size_t max_bytes, std::size_t max_total_bytes = SIZE_MAX,
        BytesOf bytes_of = {})
      : max_kept_(max_kept),
        max_bytes_(max_bytes),
        max_total_bytes_(max_total_bytes),
        bytes_of_(bytes_of) {
    kept_.reserve(max_kept);
  }

  /// The kept object that best fits `bytes`: the smallest that holds that many, else the
  /// largest; nothing when none is kept.
  std::optional<T> take(std::size_t bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (kept_.empty()) return std::nullopt;
    std::size_t best = 0;
    for (std::size_t i = 1; i < kept_.size(); ++i) {
      const std::size_t held = bytes_of_(kept_[i]);
      const std::size_t best_held = bytes_of_(kept_[best]);
      const bool fits = held >= bytes;
      const bool best_fits = best_held >= bytes;
      if (fits ? !best_fits || held < best_held : !best_fits && held > best_held) best = i;
    }
    return remove(best);
  }

  /// The smallest kept object that holds `bytes`; nothing when none does.
  std::optional<T> take_fitting(std::size_t bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < kept_.size(); ++i) {
      const std::size_t held = bytes_of_(kept_[i]);
      if (held >= bytes && (!best || held < bytes_of_(kept_[*best]))) best = i;
    }
    if (!best) return std::nullopt;
    return remove(*best);
  }

  /// Keeps `object` for a later call when it is small enough and there is room, else lets it go;
  /// never allocates.
  void give_back(T&& object) noexcept {
    const std::size_t bytes = bytes_of_(object);
    if (bytes > max_bytes_) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (kept_.size() >= max_kept_ || bytes > max_total_bytes_ - kept_bytes_) return;
    kept_.push_back(std::move(object));
    kept_bytes_ += bytes;
  }

 private:
  // Called with the lock held.
  std::optional<T> remove(std::size_t index) {
    std::optional<T> taken(std::move(kept_[index]));
    kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(index));
    kept_bytes_ -= bytes_of_(*taken);
    return taken;
  }

  std::mutex mutex_;
  std::vector<T> kept_;
  std::size_t kept_bytes_ = 0;
  std::size_t max_kept_;
  std::size_t max_bytes_;
  std::size_t max_total_bytes_;
  BytesOf bytes_of_;
};

}  // namespace zenvora::sourcemap
