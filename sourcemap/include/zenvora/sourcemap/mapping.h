#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace zenvora::sourcemap {

/// Where a generated position comes from: a line and column of one source, and optionally the
/// symbol name found there. `source` and `name` index the tables of the map that holds it.
struct OriginalLocation {
  uint32_t original_line = 0;
  uint32_t original_column = 0;
  uint32_t source = 0;
  std::optional<uint32_t> name;

  friend bool operator==(const OriginalLocation&, const OriginalLocation&) = default;
};

/// One mapping of a generated line: a generated column and an optional original location.
///
/// Stored packed in 20 bytes because real maps hold millions of them: absence of the original
/// location and of the name are marked by an index value that no table can reach (a table of
/// 2^32 - 1 distinct texts cannot exist in memory).
class Mapping {
 public:
  uint32_t generated_column = 0;

  /// A mapping that records only a generated position.
  static constexpr Mapping generated_only(uint32_t column) noexcept {
    Mapping mapping;
    mapping.generated_column = column;
    return mapping;
  }

  /// A mapping with an original location.
  static constexpr Mapping with_original(uint32_t column,
                                         const OriginalLocation& original) noexcept {
    Mapping mapping;
    mapping.generated_column = column;
    mapping.set_original(original);
    return mapping;
  }

  constexpr bool has_original() const noexcept { return source_ != kAbsent; }

  /// The original location, or nothing for a mapping that records only a generated position.
  constexpr std::optional<OriginalLocation> original() const noexcept {
    if (!has_original()) return std::nullopt;
    OriginalLocation original{original_line_, original_column_, source_, std::nullopt};
    if (name_ != kAbsent) original.name = name_;
    return original;
  }

  constexpr void set_original(const OriginalLocation& original) noexcept {
    original_line_ = original.original_line;
    original_column_ = original.original_column;
    source_ = original.source;
    name_ = original.name.value_or(kAbsent);
  }

  constexpr void clear_original() noexcept {
    original_line_ = 0;
    original_column_ = 0;
    source_ = kAbsent;
    name_ = kAbsent;
  }

  // Direct field access for the hot loops of the reader, writer and composition; only valid when
  // has_original() (and, for name, has_name()).
  constexpr uint32_t original_line() const noexcept { return original_line_; }
  constexpr uint32_t original_column() const noexcept { return original_column_; }
  constexpr uint32_t source() const noexcept { return source_; }
  constexpr bool has_name() const noexcept { return name_ != kAbsent; }
  constexpr uint32_t name() const noexcept { return name_; }

  friend constexpr bool operator==(const Mapping&, const Mapping&) = default;

 private:
  static constexpr uint32_t kAbsent = std::numeric_limits<uint32_t>::max();

  uint32_t original_line_ = 0;
  uint32_t original_column_ = 0;
  uint32_t source_ = kAbsent;
  uint32_t name_ = kAbsent;
};

static_assert(sizeof(Mapping) <= 24, "a Mapping must stay small: maps hold millions of them");

}  // namespace zenvora::sourcemap
