#include "zenvora/sourcemap/chain_tables.h"
#include <gtest/gtest.h>
namespace zenvora::sourcemap { namespace { TEST(ChainTables, Placeholder) {} } }
