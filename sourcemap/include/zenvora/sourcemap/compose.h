#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zenvora/sourcemap/error.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::sourcemap {

/// Composes `map` through `previous`: every original position of `map` is looked up as a
/// generated position of `previous` and replaced by what `previous` maps it to, with
/// `previous`'s sources, contents and names added to `map`. Lookups sort the lines of
/// `previous` that they visit. Fails with SourceIndexOutOfRange or NameIndexOutOfRange when
/// `previous` holds an index outside its own tables; nothing is undone then.
Status extends(SourceMap& map, SourceMap& previous);

/// For each source and name of the previous map of a composition, its index in the map.
struct CompositionTables {
  std::vector<uint32_t> sources;
  std::vector<uint32_t> names;
};

/// The first steps of extends: adds the sources, names and contents of `previous` to `map` and
/// returns where each went. Fails as set_source_content fails.
Result<CompositionTables, SourceMapError> add_tables_of(SourceMap& map, const SourceMap& previous);

/// The last step of extends: remaps every entry of `map` through `previous`, in order, sorting
/// the looked-up lines of `previous`; the first entry that `previous` cannot map fails the call.
Status remap_entries(SourceMap& map, SourceMap& previous, const CompositionTables& tables);

/// Readies `previous` for remap_range: true when no remapping through it can fail, after
/// sorting the lines of `previous` that the entries of `map` look up. When false, remap_entries
/// must be used instead, as it stops at the failing entry.
bool prepare_remap_in_ranges(const SourceMap& map, SourceMap& previous);

/// The second half of prepare_remap_in_ranges alone, for a caller that knows every index of
/// `previous` to lie inside its tables, as in every map that add_vlq_map or extends made: sorts
/// the lines of `previous` that the entries of `map` look up, as the lookups would.
void sort_looked_up_lines(const SourceMap& map, SourceMap& previous);

/// Remaps entries `begin` to `end` of `map`'s entries (in the order of all_entries) through
/// `previous`, exactly as remap_entries does; disjoint ranges may be remapped at the same time.
/// Requires a true prepare_remap_in_ranges since the last change to either map.
void remap_range(SourceMap& map, const SourceMap& previous, const CompositionTables& tables,
                 std::size_t begin, std::size_t end);

}  // namespace zenvora::sourcemap
