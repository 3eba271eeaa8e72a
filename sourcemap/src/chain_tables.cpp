#include "zenvora/sourcemap/chain_tables.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "zenvora/sourcemap/path_rules.h"
#include "zenvora/sourcemap/text_hash.h"

namespace zenvora::sourcemap {

namespace {

constexpr uint32_t kAlive = std::numeric_limits<uint32_t>::max();

// Composing the chain link by link gives every map the sources of all later maps, each stored
// again with the path rules, and copies their contents onto them. Here every source of every
// map is one entry, placed at its rank: the maps' own sources one after another, the first map's
// first. Going from the last map towards the first, an entry keeps its path at the current map,
// or is merged into the entry that the current map's table holds it as. At every map the live
// entries, in rank order, are exactly that map's composed source table, and an entry's content
// is that table's content; each map costs only its own sources and the paths that changed.
struct ChainSource {
  std::string_view path;           // the path at the current map
  std::string* content = nullptr;  // the content at the current map (none: the empty text)
  bool has_content = false;
  uint32_t merged_into = kAlive;  // the rank of the entry this one was merged into
  // Among entries merged at one map the content of the latest in rank order wins, as the last
  // write wins in extends; `provider` is the rank whose content this entry holds at map `stamp`.
  uint32_t provider = 0;
  std::size_t stamp = std::numeric_limits<std::size_t>::max();
};

class SourceJoin {
 public:
  explicit SourceJoin(std::span<SourceMap* const> chain)
      : chain_(chain), moves_contents_(all_distinct(chain)) {
    std::size_t total = 0;
    for (const SourceMap* map : chain) {
      first_rank_.push_back(total);
      total += map->sources.size();
    }
    entries_.resize(total);
  }

  /// Fills the first map's tables and gives the last map's source translation.
  std::vector<uint32_t> run() {
    const std::size_t last = chain_.size() - 1;
    add_own_sources(last);
    for (std::size_t level = last; level-- > 0;) {
      if (chain_[level]->project_root != chain_[level + 1]->project_root) restore_all(level + 1);
      store_again(chain_[level]->project_root, level);
      add_own_sources(level);
    }
    return finish();
  }

 private:
  struct Move {
    uint32_t rank;
    bool changed;
  };

  std::span<SourceMap* const> chain_;
  // Each live entry holds a content of its own (merging hands it on and the dying entry is
  // never read again), so the contents can be moved out of their maps, unless a map stands
  // twice in the chain and one content could be reached from two ranks.
  bool moves_contents_;
  std::vector<std::size_t> first_rank_;
  std::vector<ChainSource> entries_;
  // The live entry that each path at the current map belongs to; an entry that repeats an
  // earlier path of its own map is live but missing here, and is merged at the next map.
  std::unordered_map<std::string_view, uint32_t, TextHash> holders_;
  std::deque<std::string> changed_paths_;  // a deque: the views into it stay valid
  std::vector<uint32_t> pending_;          // the entries whose paths may change at the next map
  std::size_t with_content_ = 0;           // live entries that have a content

  std::size_t provider(uint32_t rank, std::size_t level) const {
    return entries_[rank].stamp == level ? entries_[rank].provider : rank;
  }

  /// Merges `dying` into `survivor` at map `level`.
  void merge(uint32_t survivor, uint32_t dying, std::size_t level) {
    ChainSource& kept = entries_[survivor];
    ChainSource& gone = entries_[dying];
    std::size_t kept_provider = provider(survivor, level);
    const std::size_t gone_provider = provider(dying, level);
    if (gone.has_content && kept.has_content) --with_content_;
    if (gone.has_content && (!kept.has_content || gone_provider > kept_provider)) {
      kept.content = gone.content;
      kept.has_content = true;
      kept_provider = gone_provider;
    }
    kept.provider = static_cast<uint32_t>(kept_provider);
    kept.stamp = level;
    gone.merged_into = survivor;
  }

  /// Every live entry of the maps after `level` must be stored again: the project root changed.
  void restore_all(std::size_t level) {
    pending_.clear();
    for (std::size_t rank = first_rank_[level]; rank < entries_.size(); ++rank) {
      if (entries_[rank].merged_into == kAlive) pending_.push_back(static_cast<uint32_t>(rank));
    }
  }

  /// The path of `path` stored once more under `root`, as a view that outlives the call.
  std::string_view stored_again(std::string_view root, std::string_view path) {
    if (std::optional<std::string_view> kept = normalized_by_dropping_prefix(path)) return *kept;
    std::string stored = normalize_source_path(root, path);
    if (stored == path) return path;
    return changed_paths_.emplace_back(std::move(stored));
  }

  /// Stores the pending entries' paths again for map `level`, merging those that meet.
  void store_again(std::string_view root, std::size_t level) {
    std::vector<Move> moves;
    moves.reserve(pending_.size());
    // All paths move before any is looked up: a path may change into another's old path.
    for (const uint32_t rank : pending_) {
      ChainSource& entry = entries_[rank];
      if (entry.merged_into != kAlive) continue;
      const std::string_view path = stored_again(root, entry.path);
      const bool changed = path != entry.path;
      if (changed) {
        const auto holder = holders_.find(entry.path);
        if (holder != holders_.end() && holder->second == rank) holders_.erase(holder);
        entry.path = path;
      }
      moves.push_back(Move{rank, changed});
    }
    pending_.clear();
    for (const Move& move : moves) {
      if (entries_[move.rank].merged_into != kAlive) continue;  // met a moved path already
      const auto [holder, added] = holders_.try_emplace(entries_[move.rank].path, move.rank);
      if (!added && holder->second != move.rank) {
        const uint32_t survivor = std::min(holder->second, move.rank);
        merge(survivor, std::max(holder->second, move.rank), level);
        holder->second = survivor;
      }
      // A path that changed may change again; one that stayed is stored as it is from now on.
      if (move.changed && entries_[move.rank].merged_into == kAlive) pending_.push_back(move.rank);
    }
  }

  /// Adds map `level`'s own sources and contents in front of the entries of the later maps.
  void add_own_sources(std::size_t level) {
    SourceMap& map = *chain_[level];
    const std::size_t first = first_rank_[level];
    const std::size_t later = first + map.sources.size();
    const std::size_t later_with_content = with_content_;
    std::size_t merged_with_content = 0;
    const std::size_t own_contents = std::min(map.sources_content.size(), map.sources.size());
    std::size_t covered = own_contents;
    for (std::size_t k = 0; k < map.sources.size(); ++k) {
      const auto rank = static_cast<uint32_t>(first + k);
      ChainSource& own = entries_[rank];
      own.path = map.sources[k];
      if (k < own_contents) give_content(own, &map.sources_content[k]);
      pending_.push_back(rank);
      const auto [holder, added] = holders_.try_emplace(own.path, rank);
      // New, or a repeat of an earlier source of this map, which a lookup never reaches.
      if (added || holder->second < later) continue;
      if (entries_[holder->second].has_content) {
        ++merged_with_content;
        covered = std::max(covered, k + 1);
      }
      merge(rank, holder->second, level);
      holder->second = rank;
    }
    // Contents of later entries that stay past this map's sources make extends pad every
    // source of this map without content with the empty text; else only those up to the last
    // one that received content.
    if (later_with_content > merged_with_content) covered = map.sources.size();
    for (std::size_t k = 0; k < covered; ++k) {
      if (!entries_[first + k].has_content) give_content(entries_[first + k], nullptr);
    }
  }

  void give_content(ChainSource& entry, std::string* content) {
    entry.content = content;
    entry.has_content = true;
    ++with_content_;
  }

  uint32_t live_rank(uint32_t rank) {
    uint32_t live = rank;
    while (entries_[live].merged_into != kAlive) live = entries_[live].merged_into;
    // Shorten the way for the next lookup through the same entries.
    while (entries_[rank].merged_into != kAlive)
      rank = std::exchange(entries_[rank].merged_into, live);
    return live;
  }

  static bool all_distinct(std::span<SourceMap* const> chain) {
    std::vector<SourceMap*> maps(chain.begin(), chain.end());
    std::sort(maps.begin(), maps.end());
    return std::adjacent_find(maps.begin(), maps.end()) == maps.end();
  }

  void take_content(std::string& content, std::string& into) const {
    if (moves_contents_) {
      into = std::move(content);
    } else {
      into = content;
    }
  }

  /// Gives the first map the live entries past its own as sources and every content.
  std::vector<uint32_t> finish() {
    SourceMap& first = *chain_[0];
    std::vector<uint32_t> position(entries_.size(), 0);
    std::vector<std::string> contents;
    contents.reserve(with_content_);
    uint32_t count = 0;
    for (std::size_t rank = 0; rank < entries_.size(); ++rank) {
      const ChainSource& entry = entries_[rank];
      if (entry.merged_into != kAlive) continue;
      position[rank] = count++;
      if (entry.has_content) contents.resize(count);
      if (entry.has_content && entry.content != nullptr)
        take_content(*entry.content, contents.back());
      if (rank >= first_rank_[1]) first.sources.emplace_back(entry.path);
    }
    first.sources_content = std::move(contents);
    std::vector<uint32_t> translation(chain_.back()->sources.size());
    for (std::size_t k = 0; k < translation.size(); ++k) {
      translation[k] = position[live_rank(static_cast<uint32_t>(first_rank_.back() + k))];
    }
    return translation;
  }
};

/// Adds the names of every later map to the first map's, in chain order, and gives the last
/// map's name translation. Names keep their texts, so each is added once, straight to the end.
std::vector<uint32_t> join_names(std::span<SourceMap* const> chain) {
  SourceMap& first = *chain[0];
  std::size_t total = first.names.size();
  for (const SourceMap* map : chain.subspan(1)) total += map->names.size();
  first.reserve_tables(0, total - first.names.size());
  std::vector<uint32_t> translation;
  for (const SourceMap* map : chain.subspan(1)) {
    translation.clear();
    first.add_names(map->names, translation);
  }
  return translation;
}

}  // namespace

ChainTranslation join_chain_tables(std::span<SourceMap* const> chain) {
  ChainTranslation translation;
  translation.sources = SourceJoin(chain).run();
  translation.names = join_names(chain);
  return translation;
}

}  // namespace zenvora::sourcemap
