#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "zenvora/sourcemap/error.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::sourcemap {

/// Composes `map` through `previous`: every original position of `map` is looked up as a
/// generated position of `previous` and replaced by what `previous` maps it to, with
/// `previous`'s sources, contents and names added to `map`. Lookups sort the lines of
/// `previous` that they visit. Fails with SourceIndexOutOfRange or NameIndexOutOfRange when
/// `previous` holds an index outside its own tables; nothing is undone then.
Status extends(SourceMap& map, SourceMap& previous);

/// Composes a chain of maps, its last step last, as extends applied from the last map towards
/// the first would: leaves in `chain[0]` the map that leads from its generated file to the last
/// map's sources. The tables of all maps are joined once (see join_chain_tables), so the cost is
/// linear in the size of the chain, where repeated extends cost its square for a chain whose
/// links each bring new sources; the contents of maps 1 and on are moved into `chain[0]` and
/// left unspecified in them. `done_with(i)` is called once map i (i >= 1) is needed no more.
/// Fails as extends does; nothing is undone then.
Status compose_chain(std::span<SourceMap* const> chain,
                     const std::function<void(std::size_t)>& done_with);

/// How the source or name indices of a previous map become indices of the composed map: through
/// a table with one slot per index, or unchanged below a bound.
class IndexTranslation {
 public:
  /// Index i becomes `table[i]`; indices past the table are out of range.
  static IndexTranslation through(std::span<const uint32_t> table) {
    return IndexTranslation(table.data(), table.size());
  }

  /// Every index below `count` stays as it is.
  static IndexTranslation unchanged(std::size_t count) { return IndexTranslation(nullptr, count); }

  bool covers(uint32_t index) const { return index < count_; }
  uint32_t operator()(uint32_t index) const { return table_ == nullptr ? index : table_[index]; }

 private:
  IndexTranslation(const uint32_t* table, std::size_t count) : table_(table), count_(count) {}

  const uint32_t* table_;
  std::size_t count_;
};

/// The mappings step of extends alone: every original position of `map` is replaced by what
/// `previous` maps it to, with the found source and name indices translated by `sources` and
/// `names`. Fails with SourceIndexOutOfRange or NameIndexOutOfRange when a found index is not
/// covered; the tables of both maps are not touched.
Status remap_mappings(SourceMap& map, SourceMap& previous, const IndexTranslation& sources,
                      const IndexTranslation& names);

/// A way to run the mappings step of one link: remap_mappings, or a caller's own that gives the
/// same result (such as remap_piece over parts of the map, on several threads).
using RemapLink =
    std::function<Status(SourceMap& map, SourceMap& previous, const IndexTranslation& sources,
                         const IndexTranslation& names)>;

/// compose_chain with the mappings step of every link run by `remap`.
Status compose_chain(std::span<SourceMap* const> chain,
                     const std::function<void(std::size_t)>& done_with, const RemapLink& remap);

/// Readies `previous` for remap_piece, for a caller that knows every index found in `previous`
/// to be covered, as in a chain of maps that add_vlq_map or a composition made: sorts the lines
/// of `previous` that the entries of `map` look up, as the lookups would.
void sort_looked_up_lines(const SourceMap& map, SourceMap& previous);

/// Remaps entries `begin` to `end` of `map`'s entries (in the order of all_entries) through
/// `previous`, exactly as remap_mappings does; disjoint pieces may be remapped at the same time.
/// Requires `previous` readied by sort_looked_up_lines (with its condition) since the last change
/// to either map.
void remap_piece(SourceMap& map, const SourceMap& previous, const IndexTranslation& sources,
                 const IndexTranslation& names, std::size_t begin, std::size_t end);

}  // namespace zenvora::sourcemap
