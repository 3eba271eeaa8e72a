#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zenvora::record {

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

}  // namespace zenvora::record
