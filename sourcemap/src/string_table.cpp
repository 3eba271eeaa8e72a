#include "zenvora/sourcemap/string_table.h"

#include <utility>

#include "zenvora/sourcemap/text_hash.h"

namespace zenvora::sourcemap {

namespace {

constexpr std::size_t kMinimumSlots = 16;

// Linear probing stays short only while the hashes look random; a keyed hash keeps them so
// for input made to collide, which an unkeyed one cannot.
uint32_t hash_text(std::string_view text) { return static_cast<uint32_t>(text_hash(text)); }

}  // namespace

uint32_t StringTableIndex::find_or_append(std::vector<std::string>& table, std::string_view text) {
  const uint32_t hash = hash_text(text);
  const std::size_t slot = slot_for(table, text, hash);
  if (slots_[slot].position_plus_one != 0) return slots_[slot].position_plus_one - 1;
  table.emplace_back(text);
  return index_last(table, slot, hash);
}

uint32_t StringTableIndex::find_or_append_owned(std::vector<std::string>& table,
                                                std::string&& text) {
  const uint32_t hash = hash_text(text);
  const std::size_t slot = slot_for(table, text, hash);
  if (slots_[slot].position_plus_one != 0) return slots_[slot].position_plus_one - 1;
  table.push_back(std::move(text));
  return index_last(table, slot, hash);
}

// The slot holding the first entry equal to `text`, or the empty slot where it would go; the
// index is brought up to date and given room for one more entry first, so the slot stays valid.
std::size_t StringTableIndex::slot_for(const std::vector<std::string>& table, std::string_view text,
                                       uint32_t hash) {
  catch_up(table);
  make_room_for_one();
  return probe(table, text, hash);
}

uint32_t StringTableIndex::index_last(const std::vector<std::string>& table, std::size_t slot,
                                      uint32_t hash) {
  occupy(slot, table.size() - 1, hash);
  indexed_count_ = table.size();
  return static_cast<uint32_t>(table.size() - 1);
}

void StringTableIndex::catch_up(const std::vector<std::string>& table) {
  // A shrunk list, or an index whose slots were moved away, no longer describes the list.
  if (table.size() < indexed_count_ || (indexed_count_ > 0 && slots_.empty())) {
    slots_.clear();
    used_slots_ = 0;
    indexed_count_ = 0;
  }
  while (indexed_count_ < table.size()) {
    const std::string& text = table[indexed_count_];
    const uint32_t hash = hash_text(text);
    make_room_for_one();
    const std::size_t slot = probe(table, text, hash);
    // An equal entry already indexed sits earlier in the list, and a scan would stop there.
    if (slots_[slot].position_plus_one == 0) occupy(slot, indexed_count_, hash);
    ++indexed_count_;
  }
}

void StringTableIndex::make_room_for_one() {
  if ((used_slots_ + 1) * 2 <= slots_.size()) return;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? kMinimumSlots : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& entry : old) {
    if (entry.position_plus_one == 0) continue;
    std::size_t slot = entry.hash & mask;
    while (slots_[slot].position_plus_one != 0) slot = (slot + 1) & mask;
    slots_[slot] = entry;
  }
}

std::size_t StringTableIndex::probe(const std::vector<std::string>& table, std::string_view text,
                                    uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  while (true) {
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

}  // namespace zenvora::sourcemap
