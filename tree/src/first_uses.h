#pragma once

// Who uses each leaf and name first, for the output built on the pool.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "traced.h"
#include "zenvora/tree/decoded_map.h"

namespace zenvora::tree {

/// Which group of pieces uses each leaf and each name first, and in what order each group meets
/// those it uses first: the output numbers sources and names in order of first use, which the
/// groups, traced at once, learn apart. A key's first group is the least that uses it, claimed
/// with an atomic minimum; that group alone then lists it, so the lists need no lock.
class FirstUses {
 public:
  struct Name {
    uint32_t map;
    int64_t name;
  };
  struct List {
    std::vector<uint32_t> leaves;
    std::vector<Name> names;
  };

  FirstUses(const std::vector<ResolvedLeaf>& leaves, const std::vector<DecodedMap>& decoded,
            std::size_t groups)
      : leaves_(leaves),
        leaf_group_(no_group(leaves.size())),
        leaf_listed_(leaves.size(), 0),
        name_group_(decoded.size()),
        name_listed_(decoded.size()),
        lists_(groups) {
    for (std::size_t m = 0; m < decoded.size(); ++m) {
      name_group_[m] = no_group(decoded[m].segments.names.size());
      name_listed_[m].assign(decoded[m].segments.names.size(), 0);
    }
  }

  /// Notes that group `group` uses what `traced` leads to; safe from several groups at once.
  void claim(uint32_t group, const Traced& traced) {
    if (traced.outcome != Traced::Outcome::Original) return;
    claim_key(leaf_group_[traced.leaf], group);
    if (has_name(traced)) claim_key(name_of(name_group_, traced), group);
  }

  /// Lists what `traced` leads to in group `group`'s list when that group uses it first and
  /// has not listed it yet; after every claim, safe from several groups at once.
  void list(uint32_t group, const Traced& traced) {
    if (traced.outcome != Traced::Outcome::Original) return;
    if (leaf_group_[traced.leaf].load(std::memory_order_relaxed) == group &&
        leaf_listed_[traced.leaf] == 0) {
      leaf_listed_[traced.leaf] = 1;
      lists_[group].leaves.push_back(traced.leaf);
    }
    if (has_name(traced) && name_of(name_group_, traced).load(std::memory_order_relaxed) == group &&
        name_of(name_listed_, traced) == 0) {
      name_of(name_listed_, traced) = 1;
      lists_[group].names.push_back({traced.name_map, traced.name});
    }
  }

  const List& list_of(std::size_t group) const { return lists_[group]; }

 private:
  static constexpr uint32_t kNoGroup = UINT32_MAX;

  /// Whether the output numbers the trace's name: only one of a leaf with a source gets one.
  bool has_name(const Traced& traced) const {
    return traced.name >= 0 && !leaves_[traced.leaf].source.empty();
  }

  template <class T>
  static T& name_of(std::vector<std::vector<T>>& by_map, const Traced& traced) {
    return by_map[traced.name_map][static_cast<std::size_t>(traced.name)];
  }

  /// Group numbers for `count` keys, none claimed yet.
  static std::vector<std::atomic<uint32_t>> no_group(std::size_t count) {
    std::vector<std::atomic<uint32_t>> groups(count);
    for (std::atomic<uint32_t>& group : groups) group.store(kNoGroup, std::memory_order_relaxed);
    return groups;
  }

  static void claim_key(std::atomic<uint32_t>& first, uint32_t group) {
    uint32_t current = first.load(std::memory_order_relaxed);
    while (group < current &&
           !first.compare_exchange_weak(current, group, std::memory_order_relaxed)) {
    }
  }

  const std::vector<ResolvedLeaf>& leaves_;
  std::vector<std::atomic<uint32_t>> leaf_group_;
  std::vector<uint8_t> leaf_listed_;
  std::vector<std::vector<std::atomic<uint32_t>>> name_group_;
  std::vector<std::vector<uint8_t>> name_listed_;
  std::vector<List> lists_;
};

}  // namespace zenvora::tree
