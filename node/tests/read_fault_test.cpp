/*
 * Pins the exact wording of describe(), which read_records puts at the end of its parse error.
 */
#include <gtest/gtest.h>

#include "zenvora/binding/vlq_map.h"

namespace zenvora::binding {
namespace {

TEST(VlqMapReadFault, DescribesMessageAndPosition) {
  const VlqMapReadFault fault{"trailing characters", 12, 3};
  EXPECT_EQ(fault.describe(), "trailing characters at line 12 column 3");
}

}  // namespace
}  // namespace zenvora::binding
