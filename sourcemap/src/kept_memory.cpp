#include "zenvora/sourcemap/kept_memory.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "zenvora/sourcemap/shelf.h"

namespace zenvora::sourcemap::kept_memory {
namespace {

// Each block starts with a header that holds its usable size; the header's size keeps what
// follows it aligned for any type, as the allocator aligns the block itself. Blocks take the
// allocator's own alignment: more would cost it a larger block and a split for each.
constexpr std::size_t kHeaderBytes = alignof(std::max_align_t);

// Fresh blocks are rounded up to a multiple of this, so that buffers of nearly the same size, as
// the calls of one build make, reuse each other's blocks.
constexpr std::size_t kBlockGrain = std::size_t{64} << 10;

// What stays mapped between calls: a few dozen blocks, none larger than the largest buffer worth
// keeping, and a bound on them all.
constexpr std::size_t kKeptBlocks = 32;
constexpr std::size_t kLargestKept = std::size_t{32} << 20;
constexpr std::size_t kKeptBytes = std::size_t{64} << 20;

std::byte* header_of(const std::byte* memory) noexcept {
  return const_cast<std::byte*>(memory) - kHeaderBytes;
}

/// Frees a block for good, as the owner of one that is kept does.
struct FreeBlock {
  void operator()(std::byte* memory) const noexcept { ::operator delete(header_of(memory)); }
};

/// A block let go, owned while it is kept.
using HeldBlock = std::unique_ptr<std::byte, FreeBlock>;

struct HeldBytes {
  std::size_t operator()(const HeldBlock& block) const noexcept { return usable_size(block.get()); }
};

Shelf<HeldBlock, HeldBytes>& kept_blocks() {
  // Never destroyed: pool threads may still let blocks go while the process exits.
  static auto* shelf = new Shelf<HeldBlock, HeldBytes>(kKeptBlocks, kLargestKept, kKeptBytes);
  return *shelf;
}

std::byte* fresh_block(std::size_t bytes) {
  if (bytes >= kSmallestKept && bytes <= SIZE_MAX - kBlockGrain) {
    bytes = (bytes + kBlockGrain - 1) / kBlockGrain * kBlockGrain;
  }
  if (bytes > SIZE_MAX - kHeaderBytes) throw std::bad_alloc();
  auto* header = static_cast<std::byte*>(::operator new(bytes + kHeaderBytes));
  std::memcpy(header, &bytes, sizeof bytes);
  return header + kHeaderBytes;
}

}  // namespace

std::byte* allocate(std::size_t bytes) {
  if (bytes >= kSmallestKept) {
    if (std::optional<HeldBlock> kept = kept_blocks().take_fitting(bytes)) return kept->release();
  }
  return fresh_block(bytes);
}

std::size_t usable_size(const std::byte* memory) noexcept {
  std::size_t bytes = 0;
  std::memcpy(&bytes, header_of(memory), sizeof bytes);
  return bytes;
}

void release(std::byte* memory) noexcept {
  if (memory == nullptr) return;
  HeldBlock block(memory);
  if (usable_size(memory) >= kSmallestKept) kept_blocks().give_back(std::move(block));
}

}  // namespace zenvora::sourcemap::kept_memory
