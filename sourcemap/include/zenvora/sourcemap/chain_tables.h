#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "zenvora/sourcemap/source_map.h"

namespace zenvora::sourcemap {

/// Where the source and name indices of a chain's last map land in the tables of its first map.
struct ChainTranslation {
  std::vector<uint32_t> sources;  // one slot per source of the last map
  std::vector<uint32_t> names;    // one slot per name of the last map
};

/// Gives `chain[0]` the sources, source contents and names that composing `chain` with extends,
/// from its last map towards its first, would leave in it, and returns where the last map's
/// indices land there. The contents are moved, not copied, out of the other maps, whose
/// contents are then left unspecified (copied when a map stands in the chain twice); their
/// sources and names and every map's mappings stay as they are. Costs
/// time in proportion to the size of all the tables while neighbouring maps share a project
/// root (each change of root costs one more pass over the later maps' sources), where one
/// extends per link costs the size of all tables so far each time. Contents past a map's number
/// of sources, which the store's operations never leave, are ignored. Requires at least two
/// distinct maps.
ChainTranslation join_chain_tables(std::span<SourceMap* const> chain);

}  // namespace zenvora::sourcemap
