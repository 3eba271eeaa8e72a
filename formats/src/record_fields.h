#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "zenvora/formats/vlq_map.h"

namespace zenvora::formats {

/// The six fields of a record, in the order the array shape lists them.
enum class RecordField : std::uint8_t {
  Mappings,
  Sources,
  SourcesContent,
  Names,
  LineOffset,
  ColumnOffset,
};

inline constexpr std::size_t kRecordFieldCount = 6;

/// The JSON key of each field, indexed by `RecordField`.
inline constexpr std::array<std::string_view, kRecordFieldCount> kRecordFieldKeys = {
    "mappings", "sources", "sourcesContent", "names", "lineOffset", "columnOffset"};

/// Containers nest at most this many levels deep, the record itself being the first.
inline constexpr std::size_t kMaxNestingDepth = 127;

/// The field whose key is exactly `key` (byte for byte), or nothing for a key outside the record.
constexpr std::optional<RecordField> field_of_key(std::string_view key) {
  for (std::size_t index = 0; index < kRecordFieldCount; ++index) {
    if (kRecordFieldKeys[index] == key) return static_cast<RecordField>(index);
  }
  return std::nullopt;
}

/// The JSON key of `field`.
constexpr std::string_view key_of(RecordField field) {
  return kRecordFieldKeys[static_cast<std::size_t>(field)];
}

/// Calls `visit` on the member of `record` that holds `field` and gives its result (a
/// value-initialised one for a value outside the enumeration); both readers fill a record so.
template <class Visit>
auto visit_field(VlqMap& record, RecordField field, Visit&& visit) {
  // The members in the order of RecordField.
  auto members = std::tie(record.mappings, record.sources, record.sources_content, record.names,
                          record.line_offset, record.column_offset);
  static_assert(std::tuple_size_v<decltype(members)> == kRecordFieldCount);
  using Outcome = decltype(visit(record.mappings));
  const auto wanted = static_cast<std::size_t>(field);
  return [&]<std::size_t... Index>(std::index_sequence<Index...>) {
    Outcome outcome{};
    (void)((wanted == Index && (outcome = visit(std::get<Index>(members)), true)) || ...);
    return outcome;
  }
  (std::make_index_sequence<kRecordFieldCount>{});
}

}  // namespace zenvora::formats
