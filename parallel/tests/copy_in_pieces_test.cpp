#include "zenvora/parallel/copy_in_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zenvora::parallel {
namespace {

// Sizes below the pool's threshold, at a piece's end and just past it, and several pieces with a
// short last one; every byte differs from its neighbours, so a piece copied to the wrong place
// or left out shows.
TEST(CopyInPieces, CopiesEveryByteToItsPlace) {
  for (const std::size_t bytes :
       {std::size_t{0}, std::size_t{1}, std::size_t{100} << 10, std::size_t{1} << 20,
        (std::size_t{1} << 20) + 1, (std::size_t{5} << 20) + 12345}) {
    std::vector<unsigned char> from(bytes);
    for (std::size_t i = 0; i < bytes; ++i) from[i] = static_cast<unsigned char>(i * 131 + i / 251);
    std::vector<unsigned char> to(bytes + 1, 0xEE);
    copy_in_pieces(to.data(), from.data(), bytes);
    EXPECT_TRUE(std::equal(from.begin(), from.end(), to.begin())) << bytes << " bytes";
    EXPECT_EQ(to[bytes], 0xEE) << "written past " << bytes << " bytes";
  }
}

}  // namespace
}  // namespace zenvora::parallel
