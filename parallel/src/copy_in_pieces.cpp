/*
 * Cuts a copy into 1 MiB ranges that share no byte, so the tasks of parallel_for_index can each
 * run memcpy without locking.
 */
#include "zenvora/parallel/copy_in_pieces.h"

#include <cstring>

#include "zenvora/parallel/thread_pool.h"

namespace zenvora::parallel {
namespace {

// Pieces of this many bytes: a few hundred microseconds of copying each.
constexpr std::size_t kCopyPieceBytes = std::size_t{1} << 20;

}  // namespace

void copy_in_pieces(void* to, const void* from, std::size_t bytes) {
  if (bytes == 0) return;
  // Rounded up: 1 MiB + 1 byte makes two pieces, while anything up to 1 MiB stays whole.
  const std::size_t pieces = (bytes + kCopyPieceBytes - 1) / kCopyPieceBytes;
  auto* const out = static_cast<unsigned char*>(to);
  const auto* const in = static_cast<const unsigned char*>(from);
  parallel_for_index(pieces, bytes, [&](std::size_t i) {
    const std::size_t begin = i * kCopyPieceBytes;
    // The last piece takes what remains, from 1 byte to a full piece, so nothing past `bytes` is
    // touched.
    const std::size_t length = i + 1 == pieces ? bytes - begin : kCopyPieceBytes;
    std::memcpy(out + begin, in + begin, length);
  });
}

}  // namespace zenvora::parallel
