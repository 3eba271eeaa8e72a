#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "zenvora/sourcemap/kept_memory.h"
#include "zenvora/sourcemap/mapping.h"

namespace zenvora::sourcemap {

/// Allocates as KeptAllocator does, but leaves elements that are made without a value
/// uninitialised: a store that is sized first and filled afterwards is then written once.
template <class T>
struct UninitialisedAllocator : KeptAllocator<T> {
  using value_type = T;

  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };

  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}  // NOLINT: implicit

  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    if constexpr (sizeof...(Args) != 0)
      ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

/// The mappings of a map, one group per generated line: all entries in one array, grouped by
/// line in line order, with an index of where each line ends beside it.
///
/// A line's entries stay in arrival order until a lookup or a write needs column order; the
/// line's sorted flag remembers whether they are known to be in column order. Appending to the
/// last line is amortised constant time; appending to an earlier line moves the entries of the
/// lines after it, which the reader and composition never need.
class MappingLines {
 public:
  /// The number of lines, empty ones included.
  std::size_t size() const noexcept { return lines_.size(); }
  bool empty() const noexcept { return lines_.empty(); }

  /// The number of entries over all lines.
  std::size_t entry_count() const noexcept { return entries_.size(); }

  /// The entries of line `line`, which must exist, in their stored order.
  std::span<const Mapping> entries(std::size_t line) const noexcept {
    return {entries_.data() + begin_of(line), entries_.data() + lines_[line].end};
  }
  std::span<Mapping> entries(std::size_t line) noexcept {
    return {entries_.data() + begin_of(line), entries_.data() + lines_[line].end};
  }

  /// Every entry of every line, line after line.
  std::span<const Mapping> all_entries() const noexcept { return entries_; }
  std::span<Mapping> all_entries() noexcept { return entries_; }

  /// Where line `line` starts in all_entries(); `line` may be size(), giving entry_count().
  std::size_t begin_of(std::size_t line) const noexcept {
    return line == 0 ? 0 : lines_[line - 1].end;
  }

  /// Generated column of the entry appended last to line `line`; 0 for a new line.
  uint32_t last_column(std::size_t line) const noexcept { return lines_[line].last_column; }

  /// Whether the entries of line `line` are known to be in column order.
  bool is_sorted(std::size_t line) const noexcept { return lines_[line].is_sorted; }

  /// Appends empty lines until line `line` exists.
  void add_lines_up_to(uint32_t line);

  /// Appends `entry` to line `line`, creating the lines up to it, and notes when it breaks the
  /// line's column order.
  void add_mapping(uint32_t line, const Mapping& entry) {
    add_lines_up_to(line);
    if (line + std::size_t{1} == lines_.size()) {
      append_to_last_line(entry);
    } else {
      insert_before_later_lines(line, entry);
    }
  }

  /// Appends `entry` to the last line, which must exist; the reader's path for every segment.
  void append_to_last_line(const Mapping& entry) {
    Line& target = lines_.back();
    note_column(target, entry.generated_column);
    entries_.push_back(entry);
    ++target.end;
  }

  /// Sorts line `line` by generated column (stable) unless it is known to be sorted already.
  void ensure_sorted(std::size_t line) {
    if (!lines_[line].is_sorted) [[unlikely]]
      sort_line(line);
  }

  /// Bytes of memory the store holds for its entries and line index.
  std::size_t capacity_bytes() const noexcept {
    return entries_.capacity() * sizeof(Mapping) + lines_.capacity() * sizeof(Line);
  }

  /// Adds `count` entries after the last line's, unwritten: the caller writes them in place
  /// through all_entries(), then gives them their lines with end_line_at.
  void add_unwritten_entries(std::size_t count) { entries_.resize(entries_.size() + count); }

  /// Adds line `line`, after the last line, ending at entry `end` of all_entries() with an
  /// entry at `last_column`; the lines between are empty. Its entries, written in place, must
  /// be in column order.
  void end_line_at(uint32_t line, std::size_t end, uint32_t last_column) {
    lines_.resize(line, Line{begin_of(lines_.size()), 0, true});
    lines_.push_back(Line{end, last_column, true});
  }

  /// Makes room for `count` entries in all.
  void reserve_entries(std::size_t count) { entries_.reserve(count); }
  /// Makes room for `count` lines in all.
  void reserve_lines(std::size_t count) { lines_.reserve(count); }

  friend bool operator==(const MappingLines&, const MappingLines&) = default;

 private:
  friend class VlqPieceReader;

  struct Line {
    std::size_t end = 0;  // one past the line's last entry in entries_
    uint32_t last_column = 0;
    bool is_sorted = true;

    friend bool operator==(const Line&, const Line&) = default;
  };

  static void note_column(Line& line, uint32_t column) noexcept {
    if (column < line.last_column) line.is_sorted = false;
    line.last_column = column;
  }

  void insert_before_later_lines(uint32_t line, const Mapping& entry);
  void sort_line(std::size_t line);

  std::vector<Mapping, UninitialisedAllocator<Mapping>> entries_;
  std::vector<Line> lines_;
};

}  // namespace zenvora::sourcemap
