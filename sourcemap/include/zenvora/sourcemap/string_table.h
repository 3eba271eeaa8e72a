#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zenvora::sourcemap {

/// A hash index over an append-only list of texts. `find_or_append` returns exactly the index
/// that a scan of the list from index 0 would find, and appends the text when no entry matches.
///
/// The index holds positions, not pointers, so it survives the list's reallocation and a copy of
/// the owning map. Entries appended to the list by other code are indexed on the next call (the
/// earliest of equal entries wins, as a scan would); a list that shrank is indexed anew.
class StringTableIndex {
 public:
  uint32_t find_or_append(std::vector<std::string>& table, std::string_view text);

 private:
  void catch_up(const std::vector<std::string>& table);
  void grow(const std::vector<std::string>& table);
  void insert_slot(uint64_t hash, uint32_t position);

  std::vector<uint32_t> slots_;  // position + 1, or 0 for an empty slot
  std::vector<uint32_t> hashes_;  // low bits of each slot's hash, to skip most text compares
  std::size_t indexed_count_ = 0;
  std::size_t used_slots_ = 0;
};

}  // namespace zenvora::sourcemap
