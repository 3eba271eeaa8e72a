/*
 * Turns a parsed record into a view whose string_views point into the record's own texts, so the
 * record must outlive the view.
 */
#include "zenvora/chain/record_views.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenvora::chain {
namespace {

std::vector<std::string_view> borrow_texts(
    const std::optional<std::vector<std::optional<std::string>>>& list) {
  std::vector<std::string_view> views;
  if (!list) return views;
  views.reserve(list->size());
  for (const auto& element : *list) {
    // An absent element keeps its place, so later indices still match: a null followed by "b.js"
    // gives "" and "b.js".
    views.emplace_back(element ? std::string_view(*element) : std::string_view());
  }
  return views;
}

std::vector<std::string_view> borrow_texts(const std::optional<std::vector<std::string>>& list) {
  if (!list) return {};
  return std::vector<std::string_view>(list->begin(), list->end());
}

}  // namespace

parallel::VlqMapView to_view(const formats::VlqMap& record) {
  return parallel::VlqMapView{
      .mappings = record.mappings,
      .sources = borrow_texts(record.sources),
      .sources_content = borrow_texts(record.sources_content),
      .names = borrow_texts(record.names),
      .line_offset = std::nullopt,
      .column_offset = std::nullopt,
  };
}

parallel::VlqMapView to_view_taking_contents(formats::VlqMap& record) {
  parallel::VlqMapView view = to_view(record);
  // Set in addition to the borrowed contents, which stay filled; a record without a contents list
  // leaves the member untouched.
  if (record.sources_content) view.movable_contents = &*record.sources_content;
  return view;
}

}  // namespace zenvora::chain
