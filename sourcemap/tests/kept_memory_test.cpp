/*
 * Exercises an allocator that keeps large released blocks for later requests, together with its
 * owning block type and its standard allocator adapter. Reuse is observed by comparing addresses,
 * so the order of releases and allocations within a test matters.
 */
#include "zenvora/sourcemap/kept_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace zenvora::sourcemap {
namespace {

constexpr std::size_t kLarge = std::size_t{1} << 20;

TEST(KeptMemory, ALargeBlockLetGoServesTheNextRequestItHolds) {
  std::byte* first = kept_memory::allocate(kLarge);
  ASSERT_GE(kept_memory::usable_size(first), kLarge);
  // Writing the full requested size shows that the block is really usable to its end.
  std::memset(first, 0x5A, kLarge);
  kept_memory::release(first);
  // Smaller, but still large: the same block comes back, with its whole size usable.
  std::byte* second = kept_memory::allocate(kLarge - 1000);
  EXPECT_EQ(second, first);
  EXPECT_GE(kept_memory::usable_size(second), kLarge);
  // A request larger than every kept block gets a fresh one.
  std::byte* third = kept_memory::allocate(4 * kLarge);
  EXPECT_NE(third, second);
  EXPECT_GE(kept_memory::usable_size(third), 4 * kLarge);
  // `second` is held until here, so the larger request above could not have been given the same
  // memory.
  kept_memory::release(second);
  kept_memory::release(third);
  // Releasing null is accepted and needs no check by the caller.
  kept_memory::release(nullptr);
}

TEST(KeptMemory, BlocksAreAlignedForAnyType) {
  // Covers small and large requests, and a size that is not a multiple of the alignment. Each
  // block is let go at the end of its iteration.
  for (const std::size_t bytes : {std::size_t{1}, std::size_t{100}, kLarge, kLarge + 3}) {
    KeptBlock block(bytes);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.as<std::byte>()) % alignof(std::max_align_t),
              0U)
        << bytes;
    EXPECT_GE(block.size(), bytes);
  }
}

TEST(KeptBlock, MovingHandsTheBlockOverAndResetLetsItGo) {
  KeptBlock block(kLarge);
  char* const bytes = block.as<char>();
  KeptBlock moved(std::move(block));
  EXPECT_EQ(block.size(), 0U);  // NOLINT(bugprone-use-after-move): moved-from is empty
  EXPECT_EQ(moved.as<char>(), bytes);
  moved.reset();
  EXPECT_EQ(moved.size(), 0U);
  // The temporary gets the same address only because `moved` released the block first.
  EXPECT_EQ(KeptBlock(kLarge).as<char>(), bytes);
}

TEST(KeptAllocator, AVectorKeepsItsElementsAcrossGrowthIntoKeptBlocks) {
  std::vector<int, KeptAllocator<int>> values;
  // With four-byte ints the vector passes 1 MiB at 262,144 elements, so growth moves the values
  // from small blocks into large ones. The stride below samples eleven of them, from 0 to 999,990.
  for (int i = 0; i < 1'000'000; ++i) values.push_back(i);
  for (int i = 0; i < 1'000'000; i += 99'999) EXPECT_EQ(values[static_cast<std::size_t>(i)], i);
}

}  // namespace
}  // namespace zenvora::sourcemap
