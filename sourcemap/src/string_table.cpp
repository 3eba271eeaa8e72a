#include "zenvora/sourcemap/string_table.h"

#include <algorithm>
#include <utility>

#include "zenvora/sourcemap/text_hash.h"

namespace zenvora::sourcemap {

namespace {

constexpr std::size_t kMinimumSlots = 16;

}  // namespace

StringTableIndex::StringTableIndex() noexcept : StringTableIndex(quick_text_hash) {}

StringTableIndex::StringTableIndex(QuickHash quick_hash) noexcept : quick_hash_(quick_hash) {}

// Linear probing stays short only while the hashes look random; the keyed hash keeps them so
// for input made to collide, which the quick one may not.
uint32_t StringTableIndex::hash_of(std::string_view text) const noexcept {
  return static_cast<uint32_t>(quick_hash_ != nullptr ? quick_hash_(text) : text_hash(text));
}

template <class Table>
uint32_t StringTableIndex::find_or_append(Table& table, std::string_view text) {
  const Found found = slot_for(table, text);
  if (slots_[found.slot].position_plus_one != 0) return slots_[found.slot].position_plus_one - 1;
  table.emplace_back(text);
  return index_last(table, found);
}

uint32_t StringTableIndex::find_or_append_owned(std::vector<std::string>& table,
                                                std::string&& text) {
  const Found found = slot_for(table, text);
  if (slots_[found.slot].position_plus_one != 0) return slots_[found.slot].position_plus_one - 1;
  table.push_back(std::move(text));
  return index_last(table, found);
}

template <class Table, class Texts>
void StringTableIndex::find_or_append_each(Table& table, const Texts& texts,
                                           std::vector<uint32_t>& positions) {
  catch_up(table);
  // Room for every text to be new, so that no probe below needs the check of one call.
  make_room_for(used_slots_ + texts.size());
  positions.reserve(positions.size() + texts.size());
  for (const auto& text : texts) {
    const std::string_view view(text);
    const Found found = find_slot(table, view);
    const Slot& entry = slots_[found.slot];
    if (entry.position_plus_one != 0) {
      positions.push_back(entry.position_plus_one - 1);
      continue;
    }
    table.emplace_back(view);
    positions.push_back(index_last(table, found));
  }
}

// The slot holding the first entry equal to `text`, or the empty slot where it would go; the
// index is brought up to date and given room for one more entry first, so the slot stays valid.
template <class Table>
StringTableIndex::Found StringTableIndex::slot_for(const Table& table, std::string_view text) {
  catch_up(table);
  make_room_for_one();
  return find_slot(table, text);
}

template <class Table>
uint32_t StringTableIndex::index_last(const Table& table, Found found) {
  occupy(found.slot, table.size() - 1, found.hash);
  indexed_count_ = table.size();
  return static_cast<uint32_t>(table.size() - 1);
}

// The probe for `text` with the hash in use; a long one switches to the keyed hash first and
// probes again, so that the slot and hash returned are those of the hash now in use.
template <class Table>
StringTableIndex::Found StringTableIndex::find_slot(const Table& table, std::string_view text) {
  std::size_t steps = 0;
  uint32_t hash = hash_of(text);
  std::size_t slot = probe(table, text, hash, steps);
  if (steps > kLongProbe && !is_keyed()) {
    switch_to_keyed_hash(table);
    hash = hash_of(text);
    slot = probe(table, text, hash, steps);
  }
  return Found{slot, hash};
}

// Every indexed entry hashed again under the keyed hash, in slots of the same number; which
// entries are indexed (the first of equal ones) stays as it was.
template <class Table>
void StringTableIndex::switch_to_keyed_hash(const Table& table) {
  quick_hash_ = nullptr;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.size(), Slot{});
  for (const Slot& entry : old) {
    if (entry.position_plus_one == 0) continue;
    place(Slot{entry.position_plus_one, hash_of(table[entry.position_plus_one - 1])});
  }
}

template <class Table>
void StringTableIndex::catch_up(const Table& table) {
  // A shrunk list, or an index whose slots were moved away, no longer describes the list.
  if (table.size() < indexed_count_ || (indexed_count_ > 0 && slots_.empty())) {
    slots_.clear();
    used_slots_ = 0;
    indexed_count_ = 0;
  }
  while (indexed_count_ < table.size()) {
    const auto& text = table[indexed_count_];
    make_room_for_one();
    const Found found = find_slot(table, text);
    // An equal entry already indexed sits earlier in the list, and a scan would stop there.
    if (slots_[found.slot].position_plus_one == 0) occupy(found.slot, indexed_count_, found.hash);
    ++indexed_count_;
  }
}

void StringTableIndex::reserve(const std::vector<std::string>& table, std::size_t count) {
  catch_up(table);
  make_room_for(count);
}

// Slots for `count` entries at most half full, growing by doubling as one call at a time would.
void StringTableIndex::make_room_for(std::size_t count) {
  std::size_t slot_count = std::max(kMinimumSlots, slots_.size());
  while (count * 2 > slot_count) slot_count *= 2;
  if (slot_count > slots_.size()) rehash(slot_count);
}

void StringTableIndex::make_room_for_one() {
  if ((used_slots_ + 1) * 2 <= slots_.size()) return;
  rehash(slots_.empty() ? kMinimumSlots : slots_.size() * 2);
}

// The indexed entries in `slot_count` slots, a power of two.
void StringTableIndex::rehash(std::size_t slot_count) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(slot_count, Slot{});
  for (const Slot& entry : old) {
    if (entry.position_plus_one != 0) place(entry);
  }
}

// Puts `entry` in the first empty slot from its hash on: the entries placed are all distinct,
// so no text needs comparing.
void StringTableIndex::place(Slot entry) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = entry.hash & mask;
  while (slots_[slot].position_plus_one != 0) slot = (slot + 1) & mask;
  slots_[slot] = entry;
}

template <class Table>
std::size_t StringTableIndex::probe(const Table& table, std::string_view text, uint32_t hash,
                                    std::size_t& steps) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  for (steps = 0;; ++steps) {
    const Slot& entry = slots_[slot];
    if (entry.position_plus_one == 0) return slot;
    if (entry.hash == hash && table[entry.position_plus_one - 1] == text) return slot;
    slot = (slot + 1) & mask;
  }
}

void StringTableIndex::occupy(std::size_t slot, std::size_t position, uint32_t hash) {
  slots_[slot] = Slot{static_cast<uint32_t>(position + 1), hash};
  ++used_slots_;
}

template uint32_t StringTableIndex::find_or_append(std::vector<std::string>&, std::string_view);
template void StringTableIndex::find_or_append_each(std::vector<std::string>&,
                                                    const std::vector<std::string>&,
                                                    std::vector<uint32_t>&);
template void StringTableIndex::find_or_append_each(std::vector<std::string>&,
                                                    const std::vector<std::string_view>&,
                                                    std::vector<uint32_t>&);
template void StringTableIndex::find_or_append_each(std::vector<std::string_view>&,
                                                    const std::vector<std::string_view>&,
                                                    std::vector<uint32_t>&);
template uint32_t StringTableIndex::find_or_append(std::vector<std::string_view>&,
                                                   std::string_view);

}  // namespace zenvora::sourcemap
