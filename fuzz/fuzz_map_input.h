#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "zenvora/sourcemap/source_map.h"
#include "zenvora/sourcemap/vlq_reader.h"

namespace zenvora::fuzz {

/// How many of the fixed table entries and which offsets one fuzzed map is read with.
struct MapShape {
  std::size_t source_count = 0;
  std::size_t name_count = 0;
  int64_t line_offset = 0;
  int64_t column_offset = 0;
};

/// The shape packed in one header byte: bits 0-1 sources, 2-3 names, 4-5 and 6-7 pick the line
/// and column offsets from {0, -1, 1, 3}, so that negative lines and shifted columns are reached.
inline MapShape shape_from_byte(uint8_t header) {
  constexpr int64_t kOffsets[] = {0, -1, 1, 3};
  return MapShape{header & 3u, (header >> 2) & 3u, kOffsets[(header >> 4) & 3u],
                  kOffsets[(header >> 6) & 3u]};
}

// Source paths that the path rules store unchanged and names that are all distinct, so that an
// input index equals the map index and a map can be read back with its own tables.
inline constexpr std::string_view kSources[] = {"a.js", "lib/b.js", "c.ts"};
inline constexpr std::string_view kContents[] = {"let a;", "", "const c = 1;"};
inline constexpr std::string_view kNames[] = {"alpha", "beta", "gamma"};

/// Reads `mappings` into `map` with the first entries of the fixed tables, as `shape` says.
inline sourcemap::Status read_fuzzed_map(sourcemap::SourceMap& map, std::string_view mappings,
                                         const MapShape& shape) {
  std::vector<std::string_view> sources(kSources, kSources + shape.source_count);
  std::vector<std::string_view> contents(kContents, kContents + shape.source_count);
  std::vector<std::string_view> names(kNames, kNames + shape.name_count);
  return sourcemap::add_vlq_map(map, mappings, std::move(sources), std::move(contents),
                                std::move(names), shape.line_offset, shape.column_offset);
}

}  // namespace zenvora::fuzz
