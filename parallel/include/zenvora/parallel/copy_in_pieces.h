#pragma once

#include <cstddef>

namespace zenvora::parallel {

/// Copies `bytes` bytes from `from` to `to` (which must not overlap) as memcpy does, in pieces
/// on the pool when there are kPoolMinimumBytes or more: one thread copies a few gigabytes a
/// second, so a copy of megabytes holds up the thread that makes it for a millisecond or more.
void copy_in_pieces(void* to, const void* from, std::size_t bytes);

}  // namespace zenvora::parallel
