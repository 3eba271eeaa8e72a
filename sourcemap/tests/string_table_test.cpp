#include "zenvora/sourcemap/string_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "zenvora/sourcemap/text_hash.h"

namespace zenvora::sourcemap {
namespace {

using Texts = std::vector<std::string>;

/// What a scan of `table` from index 0 returns, or the table's size when nothing matches.
template <class Table>
std::size_t scan(const Table& table, std::string_view text) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] == text) return i;
  }
  return table.size();
}

/// A list of owned texts, or of views of texts that `store` keeps alive.
template <class Table>
void agrees_with_a_scan() {
  std::mt19937 random(20240521);
  // Short texts over a small alphabet repeat often, and the empty text is among them.
  std::vector<std::unique_ptr<std::string>> store;
  auto random_text = [&random, &store] {
    auto text = std::make_unique<std::string>(random() % 4, 'a');
    for (char& c : *text) c = static_cast<char>('a' + random() % 4);
    return std::string_view(*store.emplace_back(std::move(text)));
  };

  StringTableIndex index;
  Table table;
  for (int step = 0; step < 20000; ++step) {
    const auto action = static_cast<unsigned>(random() % 10);
    if (action >= 7 && action < 9) {
      // Other code may append duplicates; a scan still finds the earliest.
      table.emplace_back(random_text());
      continue;
    }
    // A shrunk list is looked up before it grows again.
    if (action == 9 && !table.empty()) table.resize(random() % table.size());
    const std::string_view text = random_text();
    const std::size_t expected = scan(table, text);
    const std::size_t size_before = table.size();
    ASSERT_EQ(index.find_or_append(table, text), expected) << "step " << step;
    ASSERT_EQ(table.size(), expected == size_before ? size_before + 1 : size_before);
    ASSERT_EQ(table[expected], text);
  }
}

TEST(StringTableIndex, AgreesWithAScanUnderAppendsByOtherCodeAndShrinking) {
  agrees_with_a_scan<Texts>();
  agrees_with_a_scan<std::vector<std::string_view>>();
}

TEST(StringTableIndex, FindsEveryOneOfManyDistinctTexts) {
  StringTableIndex index;
  Texts table;
  constexpr uint32_t kCount = 100000;
  for (uint32_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(index.find_or_append(table, "name" + std::to_string(i)), i);
  }
  for (uint32_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(index.find_or_append(table, "name" + std::to_string(i)), i);
  }
  EXPECT_EQ(table.size(), kCount);
  // Ordinary texts never walk a long probe under the quick hash.
  EXPECT_FALSE(index.is_keyed());
}

// Room made ahead, for a table that other code appended to meanwhile, keeps every answer a scan
// gives, the first of equal entries included.
TEST(StringTableIndex, ReservingKeepsTheIndexedEntriesAndThoseAppendedByOtherCode) {
  StringTableIndex index;
  Texts table;
  for (int i = 0; i < 20; ++i)
    index.find_or_append(table, std::string("a").append(std::to_string(i)));
  table.push_back("b");
  table.push_back("a5");
  index.reserve(table, 5000);
  for (int i = 0; i < 4000; ++i) {
    std::string text(i % 2 ? "a" : "c");
    text.append(std::to_string(i % 100));
    ASSERT_EQ(index.find_or_append(table, text), scan(table, text)) << text;
  }
  EXPECT_EQ(index.find_or_append(table, "a5"), 5u);
  EXPECT_EQ(index.find_or_append(table, "b"), 20u);
}

uint64_t same_hash_for_all(std::string_view) noexcept { return 7; }

// Texts that all share one quick hash, as texts made to collide would: the index switches to the
// keyed hash once a probe grows long, keeps every answer a scan gives, also for the entries
// indexed before and for those other code appended, and stays linear in the count.
TEST(StringTableIndex, TextsThatCollideUnderTheQuickHashSwitchItToTheKeyedHash) {
  StringTableIndex index(same_hash_for_all);
  Texts table;
  constexpr uint32_t kCount = 200000;
  for (uint32_t i = 0; i < StringTableIndex::kLongProbe; ++i) {
    ASSERT_EQ(index.find_or_append(table, "early" + std::to_string(i)), i);
  }
  EXPECT_FALSE(index.is_keyed());
  table.push_back("appended");
  table.push_back("early3");  // a repeat: a scan finds the first
  for (uint32_t i = 0; i < kCount; ++i) index.find_or_append(table, "name" + std::to_string(i));
  EXPECT_TRUE(index.is_keyed());
  for (uint32_t i = 0; i < StringTableIndex::kLongProbe; ++i) {
    ASSERT_EQ(index.find_or_append(table, "early" + std::to_string(i)), i);
  }
  EXPECT_EQ(index.find_or_append(table, "appended"), StringTableIndex::kLongProbe);
  for (uint32_t i = 0; i < kCount; i += 997) {
    ASSERT_EQ(index.find_or_append(table, "name" + std::to_string(i)),
              StringTableIndex::kLongProbe + 2 + i);
  }
  EXPECT_EQ(table.size(), StringTableIndex::kLongProbe + 2 + kCount);
}

// Appended rather than joined with operator+, of which GCC 12 reports a false -Wrestrict.
std::string numbered_text(std::size_t number) {
  std::string text("t");
  text.append(std::to_string(number));
  return text;
}

// Batches of texts, repeats within a batch and of earlier entries among them, against one call
// per text on a second index; between batches other code appends, and one quick hash for all
// makes a batch switch the index to the keyed hash part-way.
TEST(StringTableIndex, EachOfABatchGetsWhatOneCallPerTextGives) {
  for (const StringTableIndex::QuickHash hash : {&quick_text_hash, &same_hash_for_all}) {
    std::mt19937 random(7);
    StringTableIndex batched(hash);
    StringTableIndex one_by_one(hash);
    Texts batched_table;
    Texts one_by_one_table;
    for (int round = 0; round < 40; ++round) {
      std::vector<std::string> texts(random() % 120);
      for (std::string& text : texts) text = numbered_text(random() % 400);
      std::vector<uint32_t> positions{99};  // appended to, not replaced
      batched.find_or_append_each(batched_table, texts, positions);
      std::vector<uint32_t> expected{99};
      for (const std::string& text : texts)
        expected.push_back(one_by_one.find_or_append(one_by_one_table, text));
      ASSERT_EQ(positions, expected) << "round " << round;
      ASSERT_EQ(batched_table, one_by_one_table) << "round " << round;
      const std::string appended = numbered_text(random() % 400);
      batched_table.push_back(appended);
      one_by_one_table.push_back(appended);
    }
    EXPECT_EQ(batched.is_keyed(), one_by_one.is_keyed());
  }
}

TEST(StringTableIndex, TextsThatShareAPrefixOrDifferInCaseStayApart) {
  StringTableIndex index;
  Texts table;
  const Texts texts = {"", "a", "A", "ab", std::string("a\0b", 3), "a b", "ab "};
  for (const std::string& text : texts) index.find_or_append(table, text);
  EXPECT_EQ(table, texts);
  for (uint32_t i = 0; i < texts.size(); ++i) EXPECT_EQ(index.find_or_append(table, texts[i]), i);
}

TEST(StringTableIndex, OwnedTextIsMovedInOrMatched) {
  StringTableIndex index;
  Texts table;
  EXPECT_EQ(index.find_or_append_owned(table, std::string("src/a.js")), 0u);
  EXPECT_EQ(index.find_or_append(table, "src/a.js"), 0u);
  EXPECT_EQ(index.find_or_append_owned(table, std::string("src/b.js")), 1u);
  EXPECT_EQ(index.find_or_append_owned(table, std::string("src/a.js")), 0u);
  EXPECT_EQ(table, (Texts{"src/a.js", "src/b.js"}));
}

TEST(StringTableIndex, ReindexesAListReplacedByAShorterOne) {
  StringTableIndex index;
  Texts table;
  index.find_or_append(table, "a");
  index.find_or_append(table, "b");
  index.find_or_append(table, "c");
  table = {"c"};
  EXPECT_EQ(index.find_or_append(table, "c"), 0u);
  EXPECT_EQ(index.find_or_append(table, "a"), 1u);
}

}  // namespace
}  // namespace zenvora::sourcemap
