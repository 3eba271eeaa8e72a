#pragma once

// What tracing one root segment gives, shared by the tracer and the output builders.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zenvora::tree {

/// A value not worked out yet, in the caches of output numbers.
inline constexpr int64_t kUnknown = -1;
/// No name, in a trace's name and in the caches of output name numbers.
inline constexpr int64_t kNoName = -2;

/// A leaf with the importing map's defaults filled in.
struct ResolvedLeaf {
  std::string_view source;
  std::optional<std::string_view> content;
  bool ignore = false;
  int64_t output_source = kUnknown;
};

/// Where a trace ends: a leaf and a position in it, with the name picked on the way (an index
/// into a map's names, or none), or only a generated column.
struct Traced {
  enum class Outcome : uint8_t { Dropped, Sourceless, Original } outcome;
  uint32_t leaf = 0;
  uint32_t line = 0;
  uint32_t column = 0;
  uint32_t name_map = 0;
  int64_t name = kNoName;
};

}  // namespace zenvora::tree
