/*
 * Checks that to_view exposes a record's texts as string views: equal contents prove the values,
 * and equal data pointers prove that nothing was copied.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "zenvora/chain/record_views.h"

namespace zenvora::chain {
namespace {

using formats::VlqMap;
using Views = std::vector<std::string_view>;

TEST(ToView, BorrowsTextsAndFillsAbsentValues) {
  const VlqMap record{
      .mappings = "AAAA;AACA",
      .sources = std::vector<std::optional<std::string>>{"a.js", std::nullopt, "c.js"},
      .sources_content = std::vector<std::optional<std::string>>{std::nullopt, "x"},
      .names = std::vector<std::string>{"f"},
      .line_offset = 5,
      .column_offset = 7,
  };
  const parallel::VlqMapView view = to_view(record);
  EXPECT_EQ(view.mappings, "AAAA;AACA");
  EXPECT_EQ(view.mappings.data(), record.mappings.data());
  // An absent element keeps its slot as an empty text, so later sources keep their index: "c.js"
  // stays at 2.
  EXPECT_EQ(view.sources, (Views{"a.js", "", "c.js"}));
  EXPECT_EQ(view.sources[2].data(), (*record.sources)[2]->data());
  EXPECT_EQ(view.sources_content, (Views{"", "x"}));
  EXPECT_EQ(view.names, Views{"f"});
  EXPECT_EQ(view.names[0].data(), (*record.names)[0].data());
  // The record holds offsets 5 and 7, but the view must leave both unset.
  EXPECT_FALSE(view.line_offset.has_value());
  EXPECT_FALSE(view.column_offset.has_value());
}

TEST(ToView, AbsentListsBecomeEmpty) {
  // The record outlives the view, which borrows its texts.
  const VlqMap record{.mappings = "A", .line_offset = 1};
  const parallel::VlqMapView view = to_view(record);
  EXPECT_EQ(view.mappings, "A");
  // A list the record never set reads as an empty vector, the same as a list without elements.
  EXPECT_TRUE(view.sources.empty());
  EXPECT_TRUE(view.sources_content.empty());
  EXPECT_TRUE(view.names.empty());
  EXPECT_FALSE(view.line_offset.has_value());
}

}  // namespace
}  // namespace zenvora::chain
