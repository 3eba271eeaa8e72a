#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace zenvora::sourcemap {

/// Memory for a call's large buffers (a map's text copied out of JavaScript and its UTF-8 form,
/// decoded mappings, a document's UTF-16 form), kept between calls: a large allocation takes a
/// block that an earlier one let go when one is large enough, and a block let go is kept for a
/// later call within a bound. Memory asked from the system anew has every page faulted in again
/// as it is written, which costs more than writing it, and more still while other threads of
/// the process map and unmap memory, as a JavaScript heap's collector does.
namespace kept_memory {

/// Allocations below this many bytes come from the allocator's own free lists, which keep their
/// pages mapped.
inline constexpr std::size_t kSmallestKept = std::size_t{256} << 10;

/// At least `bytes` bytes, aligned for any type; throws std::bad_alloc as `new` does.
std::byte* allocate(std::size_t bytes);

/// The bytes usable at `memory`, which came from allocate: no fewer than it was asked for.
std::size_t usable_size(const std::byte* memory) noexcept;

/// Lets `memory` (from allocate, or null) go: it is kept for a later allocation while the kept
/// blocks stay within their bounds, else returned to the system.
void release(std::byte* memory) noexcept;

}  // namespace kept_memory

/// The owner of one block of kept memory, which it lets go (kept_memory::release) when reset,
/// reassigned or destroyed.
class KeptBlock {
 public:
  KeptBlock() = default;
  /// A block of at least `bytes` bytes, of unspecified content.
  explicit KeptBlock(std::size_t bytes) : bytes_(kept_memory::allocate(bytes)) {}

  /// The block's bytes as an array of `T`, a character type.
  template <class T>
  T* as() const noexcept {
    return reinterpret_cast<T*>(bytes_.get());
  }

  /// The bytes usable, 0 for no block.
  std::size_t size() const noexcept {
    return bytes_ == nullptr ? 0 : kept_memory::usable_size(bytes_.get());
  }

  /// Lets the block go now.
  void reset() noexcept { bytes_.reset(); }

 private:
  struct Release {
    void operator()(std::byte* memory) const noexcept { kept_memory::release(memory); }
  };

  std::unique_ptr<std::byte, Release> bytes_;
};

/// Allocates as std::allocator does, with arrays of kept_memory::kSmallestKept bytes and more
/// from kept memory.
template <class T>
struct KeptAllocator {
  using value_type = T;

  KeptAllocator() = default;
  template <class U>
  KeptAllocator(const KeptAllocator<U>&) noexcept {}  // NOLINT: implicit

  T* allocate(std::size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    if (count * sizeof(T) < kept_memory::kSmallestKept) return std::allocator<T>().allocate(count);
    return reinterpret_cast<T*>(kept_memory::allocate(count * sizeof(T)));
  }

  void deallocate(T* items, std::size_t count) noexcept {
    if (count * sizeof(T) < kept_memory::kSmallestKept) {
      std::allocator<T>().deallocate(items, count);
    } else {
      kept_memory::release(reinterpret_cast<std::byte*>(items));
    }
  }

  template <class U>
  bool operator==(const KeptAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace zenvora::sourcemap
