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
/// earliest of equal entries wins, as a scan would); a list that shrank is indexed anew, provided
/// the index sees it shrunk, before it grows back past its old length.
///
/// Texts are hashed with a quick hash first; once a probe walks past kLongProbe slots, which
/// chance alone all but never does, the index is built anew under the keyed text_hash, for which
/// no input can be prepared to collide.
class StringTableIndex {
 public:
  /// A hash of a text, of which the index uses the low 32 bits.
  using QuickHash = uint64_t (*)(std::string_view) noexcept;

  /// Probes longer than this make the index switch to the keyed hash.
  static constexpr std::size_t kLongProbe = 48;

  StringTableIndex() noexcept;
  /// An index that hashes with `quick_hash` until its probes grow long.
  explicit StringTableIndex(QuickHash quick_hash) noexcept;

  /// The position of the first entry of `table` equal to `text`; appends `text` (a copy, or the
  /// view itself to a list of views, whose texts must outlive it) and returns its position when
  /// there is none. For lists of std::string and of std::string_view.
  template <class Table>
  uint32_t find_or_append(Table& table, std::string_view text);

  /// As find_or_append, but moves `text` into the table when it is appended.
  uint32_t find_or_append_owned(std::vector<std::string>& table, std::string&& text);

  /// find_or_append for each of `texts` in order, each position appended to `positions`: what
  /// one call per text gives, with the index brought up to date and made room in once for all.
  /// For lists of std::string and of std::string_view, texts given as either.
  template <class Table, class Texts>
  void find_or_append_each(Table& table, const Texts& texts, std::vector<uint32_t>& positions);

  /// Indexes `table` and makes room for it to grow to `count` entries without growing the index.
  void reserve(const std::vector<std::string>& table, std::size_t count);

  /// Whether the index has switched to the keyed hash.
  bool is_keyed() const noexcept { return quick_hash_ == nullptr; }

 private:
  struct Slot {
    uint32_t position_plus_one = 0;  // 0 marks an empty slot
    uint32_t hash = 0;               // low bits of the text's hash, to skip most text compares
  };

  struct Found {
    std::size_t slot;
    uint32_t hash;
  };

  uint32_t hash_of(std::string_view text) const noexcept;
  template <class Table>
  Found slot_for(const Table& table, std::string_view text);
  template <class Table>
  uint32_t index_last(const Table& table, Found found);
  template <class Table>
  void catch_up(const Table& table);
  void make_room_for_one();
  void make_room_for(std::size_t count);
  void rehash(std::size_t slot_count);
  void place(Slot entry);
  template <class Table>
  Found find_slot(const Table& table, std::string_view text);
  template <class Table>
  std::size_t probe(const Table& table, std::string_view text, uint32_t hash,
                    std::size_t& steps) const;
  template <class Table>
  void switch_to_keyed_hash(const Table& table);
  void occupy(std::size_t slot, std::size_t position, uint32_t hash);

  QuickHash quick_hash_;     // nullptr once the index uses the keyed hash
  std::vector<Slot> slots_;  // open addressing, linear probing, at most half full
  std::size_t indexed_count_ = 0;
  std::size_t used_slots_ = 0;
};

extern template uint32_t StringTableIndex::find_or_append(std::vector<std::string>&,
                                                          std::string_view);
extern template uint32_t StringTableIndex::find_or_append(std::vector<std::string_view>&,
                                                          std::string_view);

}  // namespace zenvora::sourcemap
