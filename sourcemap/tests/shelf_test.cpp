#include "zenvora/sourcemap/shelf.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace zenvora::sourcemap {
namespace {

struct Held {
  std::size_t bytes;
};

// The shelf learns sizes through this functor alone, so a Held can claim 1000 bytes without
// allocating them.
struct HeldBytes {
  std::size_t operator()(const Held& held) const noexcept { return held.bytes; }
};

TEST(Shelf, GivesTheSmallestThatHoldsTheSizeElseTheLargest) {
  Shelf<Held, HeldBytes> shelf(4, 1000);
  for (const std::size_t bytes : {300U, 100U, 700U, 200U}) shelf.give_back(Held{bytes});
  struct Case {
    std::size_t wanted;
    std::size_t given;
  };
  // Each take removes what it gives.
  const Case cases[] = {{150, 200}, {800, 700}, {0, 100}, {100, 300}};
  // After 200 leaves, 800 fits nothing and gets the largest, 700. Then 0 gets 100, and 300 remains
  // for the last.
  for (const Case& one : cases) {
    const std::optional<Held> taken = shelf.take(one.wanted);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->bytes, one.given) << "for " << one.wanted;
  }
  EXPECT_FALSE(shelf.take(0).has_value());
}

TEST(Shelf, KeepsNoMoreObjectsThanItsCountNorAnyLargerThanItsBound) {
  Shelf<Held, HeldBytes> shelf(2, 1000);
  shelf.give_back(Held{1001});
  // The shelf is full when 30 arrives, so 30 is dropped and nothing held is replaced.
  for (const std::size_t bytes : {10U, 20U, 30U}) shelf.give_back(Held{bytes});
  std::vector<std::size_t> kept;
  while (const std::optional<Held> taken = shelf.take(0)) kept.push_back(taken->bytes);
  EXPECT_EQ(kept, (std::vector<std::size_t>{10, 20}));
}

TEST(Shelf, TakesOnlyAFittingObjectWhenAskedTo) {
  Shelf<Held, HeldBytes> shelf(4, 1000);
  for (const std::size_t bytes : {300U, 100U, 700U}) shelf.give_back(Held{bytes});
  // One byte above the largest object; the refusal must leave the shelf unchanged.
  EXPECT_FALSE(shelf.take_fitting(701).has_value());
  const std::optional<Held> taken = shelf.take_fitting(150);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->bytes, 300U);
}

TEST(Shelf, KeepsNoMoreBytesInAllThanItsTotalBound) {
  Shelf<Held, HeldBytes> shelf(8, 1000, 1000);
  // 600 + 300 fit; 200 more would pass the bound; 100 still fits beside them.
  for (const std::size_t bytes : {600U, 300U, 200U, 100U}) shelf.give_back(Held{bytes});
  std::vector<std::size_t> kept;
  while (const std::optional<Held> taken = shelf.take(0)) kept.push_back(taken->bytes);
  // The three add up to exactly 1000, so the total bound is inclusive.
  EXPECT_EQ(kept, (std::vector<std::size_t>{100, 300, 600}));
  // What was taken no longer counts against the bound.
  shelf.give_back(Held{900});
  EXPECT_EQ(shelf.take(0)->bytes, 900U);
}

}  // namespace
}  // namespace zenvora::sourcemap
