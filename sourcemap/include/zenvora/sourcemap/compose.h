#pragma once

#include "zenvora/sourcemap/error.h"
#include "zenvora/sourcemap/source_map.h"

namespace zenvora::sourcemap {

/// Composes `map` through `previous`: every original position of `map` is looked up as a
/// generated position of `previous` and replaced by what `previous` maps it to, with
/// `previous`'s sources, contents and names added to `map`. Lookups sort the lines of
/// `previous` that they visit. Fails with SourceIndexOutOfRange or NameIndexOutOfRange when
/// `previous` holds an index outside its own tables; nothing is undone then.
Status extends(SourceMap& map, SourceMap& previous);

}  // namespace zenvora::sourcemap
