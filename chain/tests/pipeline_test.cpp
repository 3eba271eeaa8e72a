/*
 * Tests the stages from reading records to writing the document. Small cases compare results with
 * mappings worked out by hand; large ones compare the pool's work with the same operations run in
 * sequence by the engine. Seeded generators make the large chains as encoded maps, and views_of
 * borrows from them, so a chain has to outlive its views. Merged maps are mostly compared in their
 * encoded form, and failures as whole errors. Since scheduling varies between runs, several tests
 * repeat the same call or limit the pool's threads.
 */
#include "zenvora/chain/pipeline.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "print_encoded_map.h"
#include "zenvora/parallel/thread_pool.h"
#include "zenvora/sourcemap/compose.h"
#include "zenvora/sourcemap/json_writer.h"
#include "zenvora/sourcemap/vlq_reader.h"
#include "zenvora/sourcemap/vlq_writer.h"

namespace zenvora::chain {
namespace {

using sourcemap::EncodedMap;
using sourcemap::Mapping;
using sourcemap::OriginalLocation;
using sourcemap::SourceMap;

// A failed result is recorded as a test failure with its reason and gives an empty map, so the
// caller's comparison still runs instead of reading a value that is not there.
EncodedMap encoded(MapResult& result) {
  if (!result.ok()) {
    ADD_FAILURE() << result.error().reason();
    return {};
  }
  return sourcemap::write_vlq(result.value());
}

// The aggregate is filled by position and takes contents before names, while the parameters come
// the other way round. Both lists have the same type, so a mix-up would compile. The texts are
// borrowed, which suits string literals.
parallel::VlqMapView view_of(std::string_view mappings, std::vector<std::string_view> sources,
                             std::vector<std::string_view> names = {},
                             std::vector<std::string_view> sources_content = {}) {
  return parallel::VlqMapView{mappings,         std::move(sources), std::move(sources_content),
                              std::move(names), std::nullopt,       std::nullopt};
}

// Engine failures reach the caller without a reason text, so tests can compare the whole error and
// not only its kind.
const parallel::BindingError kEngineFailure{std::nullopt, parallel::BindingErrorKind::Internal};

// A chain of three steps. A maps the final file to B's generated file, B maps that to C's
// generated file, and C maps it to the original source.
//   A: 0:0 -> (0,0,0), 0:4 -> (0,0,4), 1:0 -> (0,5,4), a line that B does not have.
//   B: 0:0 -> (0,0,0) named foo, 0:2 -> (0,1,2).
//   C: 0:0 -> (0,5,0) named bar, 1:0 -> (0,7,3); src.coffee has content "x = 1".
// A's 0:4 lies after B's last entry of line 0 and so takes that last entry (0:2), and B's 0:2
// lies after C's only entry of line 1.
parallel::VlqMapView view_a() { return view_of("AAAA,IAAI;AAKA", {"a.js"}); }
// Segment fields are base64 VLQ steps from the previous segment. In EACE, E adds 2 to the
// generated column, A stays in source 0, C adds 1 to the original line and E adds 2 to the
// original column: 0:2 -> (0,1,2).
parallel::VlqMapView view_b() { return view_of("AAAAA,EACE", {"orig.ts"}, {"foo"}); }
parallel::VlqMapView view_c() { return view_of("AAKAA;AAEG", {"src.coffee"}, {"bar"}, {"x = 1"}); }

TEST(BuildMap, ReadsTheViewWithItsOffsets) {
  parallel::VlqMapView plain = view_of("CAAA;AAAA", {"a.js"}, {"n"}, {"content"});
  MapResult without_offsets = build_map(plain);
  EXPECT_EQ(encoded(without_offsets), (EncodedMap{"CAAA;AAAA", {"n"}, {"a.js"}, {"content"}}));

  parallel::VlqMapView shifted = plain;
  shifted.line_offset = 1;
  shifted.column_offset = 3;
  MapResult with_offsets = build_map(shifted);
  EXPECT_EQ(encoded(with_offsets), (EncodedMap{";IAAA;GAAA", {"n"}, {"a.js"}, {"content"}}));
}

// A map that takes its record's contents over must equal the one that copies them, however the
// record's sources and contents line up; a long mappings text takes the piece-wise read.
TEST(BuildMap, TakingTheRecordsContentsGivesTheMapThatCopyingGives) {
  using Texts = std::vector<std::optional<std::string>>;
  // Each round adds a segment one column further and then a new line whose segment lies one
  // original line down. The source step stays 0, so the text remains valid for source 0 however
  // long it grows.
  std::string long_mappings = "AAAA";
  while (long_mappings.size() <= parallel::kPoolMinimumBytes) long_mappings += ",CAAC;AACA";
  struct Row {
    std::string_view name;
    std::string mappings;
    Texts sources;
    Texts contents;
  };
  // Every record gets the single name "n", so the last row fails: the fifth field of AAAAC is name
  // index 1, one past the end of the list.
  const Row rows[] = {
      {"a content per source", "AAAA;ACAA", {"a.js", "b.js"}, {"A", "B"}},
      {"two sources stored as one: the later content wins",
       "AAAA",
       {"a.js", "./a.js"},
       {"first", "second"}},
      {"absent contents, and fewer contents than sources",
       "AAAA",
       {"a.js", "b.js", "c.js"},
       {std::nullopt, "B"}},
      {"more contents than sources", "AAAA", {"a.js"}, {"A", "no source"}},
      {"a long mappings text", long_mappings, {"a.js", "b.js"}, {std::string(5000, 'x'), "B"}},
      {"a failing read", "AAAAC", {"a.js"}, {"A"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    formats::VlqMap record{row.mappings, row.sources, row.contents, std::vector<std::string>{"n"}};
    // The copying build has to come first. The taking build may move the contents out of the
    // record, and a view made after that would no longer show them.
    MapResult copied = build_map(to_view(record));
    MapResult taken = build_map(to_view_taking_contents(record));
    ASSERT_EQ(taken.ok(), copied.ok());
    ASSERT_EQ(copied.ok(), row.name != "a failing read");
    if (!copied.ok()) {
      EXPECT_EQ(record.sources_content, row.contents) << "a failed read leaves the record's";
      continue;
    }
    EXPECT_EQ(taken.value().sources, copied.value().sources);
    EXPECT_EQ(taken.value().sources_content, copied.value().sources_content);
    // record_bytes counts capacity, so a list taken over with spare room would change the estimate
    // even though its texts are equal.
    EXPECT_EQ(taken.value().sources_content.capacity(), copied.value().sources_content.capacity());
    EXPECT_TRUE(taken.value().mapping_lines == copied.value().mapping_lines);
  }
}

TEST(BuildMap, StartsFromAnEmptyProjectRoot) {
  MapResult built = build_map(view_of("AAAA", {"/abs/a.js"}));
  ASSERT_TRUE(built.ok());
  EXPECT_EQ(built.value().project_root, "");
  // The engine stores the absolute path without its leading slash, even though the project root is
  // empty.
  EXPECT_EQ(built.value().sources, (std::vector<std::string>{"abs/a.js"}));
}

TEST(BuildMap, TurnsEveryEngineFailureIntoTheInternalError) {
  struct Row {
    std::string_view name;
    parallel::VlqMapView view;
  };
  // A segment has one, four or five fields, so "AA" breaks off after two. "=" is padding in base64
  // and no VLQ digit. D is 3, whose lowest bit is the sign, so it reads as column -1.
  const Row rows[] = {
      {"source index without sources", view_of("AAAA", {})},
      {"name index beyond names", view_of("AAAAC", {"a.js"}, {"n"})},
      {"text ends inside a segment", view_of("AA", {"a.js"})},
      {"invalid digit", view_of("AA=A", {"a.js"})},
      {"negative column", view_of("D", {})},
  };
  for (const Row& row : rows) {
    MapResult built = build_map(row.view);
    ASSERT_FALSE(built.ok()) << row.name;
    EXPECT_EQ(built.error(), kEngineFailure) << row.name;
  }
}

TEST(MergeMaps, OneViewGivesItsOwnMapUncomposed) {
  const parallel::VlqMapView views[] = {view_a()};
  MapResult merged = merge_maps(views);
  EXPECT_EQ(encoded(merged), (EncodedMap{"AAAA,IAAI;AAKA", {}, {"a.js"}, {}}));
}

TEST(MergeMaps, TwoViewsLeadFromTheFirstToTheSourcesOfTheSecond) {
  const parallel::VlqMapView views[] = {view_a(), view_b()};
  MapResult merged = merge_maps(views);
  // A's own source stays first; the entry on B's missing line loses its original location.
  EXPECT_EQ(encoded(merged), (EncodedMap{"ACAAA,IACE;A", {"foo"}, {"a.js", "orig.ts"}, {}}));
}

TEST(MergeMaps, ThreeViewsComposeFromTheLastTowardsTheFirst) {
  // B and C are composed first, then A through the result. A's 0:0 ends at (2,5,0), and C's name
  // "bar" replaces "foo", which still keeps its place in the names. A's 0:4 passes through B's
  // (1,2) to C's (7,3), hence IAEG. Sources without content get empty texts so that the contents
  // line up.
  const parallel::VlqMapView views[] = {view_a(), view_b(), view_c()};
  MapResult merged = merge_maps(views);
  EXPECT_EQ(
      encoded(merged),
      (EncodedMap{
          "AEKAC,IAEG;A", {"foo", "bar"}, {"a.js", "orig.ts", "src.coffee"}, {"", "", "x = 1"}}));
}

TEST(MergeMaps, RefusesAnEmptyList) {
  MapResult merged = merge_maps({});
  ASSERT_FALSE(merged.ok());
  // Only the kind is compared, because this error carries a reason text and so differs from
  // kEngineFailure.
  EXPECT_EQ(merged.error().kind, parallel::BindingErrorKind::Internal);
}

// Built by appending: GCC 12 reports a false -Wrestrict for `"literal" + std::string`.
std::string numbered(std::string_view prefix, std::size_t number, std::string_view suffix = {}) {
  std::string text(prefix);
  text.append(std::to_string(number)).append(suffix);
  return text;
}

// Texts and tables for `count` chained maps with random lines, columns and names.
std::vector<EncodedMap> random_chain(std::size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  // The bound has to be at least 1: with 0 the subtraction wraps round to the largest uint32_t.
  auto below = [&random](uint32_t bound) {
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random);
  };
  std::vector<EncodedMap> chain;
  for (std::size_t step = 0; step < count; ++step) {
    SourceMap map;
    map.add_source(numbered("step", step, ".js"));
    // Every map lists this name, so the merged result stores it once, while each "step" source is
    // new.
    map.add_source("shared.js");
    map.add_name(numbered("n", step));
    map.add_name("shared");
    for (uint32_t line = 0; line < 12; ++line) {
      for (uint32_t entry = 0; entry < 6; ++entry) {
        const uint32_t column = below(40);
        // Only the first map has entries without an original location, and every original
        // line exists in the next map, so entries keep their locations along the whole chain.
        if (step == 0 && below(8) == 0) {
          map.mapping_lines.add_mapping(line, Mapping::generated_only(column));
          continue;
        }
        // Braces evaluate their elements from left to right, so the draws happen in a fixed order
        // and a seed gives the same entry each time. Function arguments would not promise that.
        OriginalLocation original{below(12), below(40), below(2), std::nullopt};
        if (below(2) == 0) original.name = below(2);
        map.mapping_lines.add_mapping(line, Mapping::with_original(column, original));
      }
    }
    EXPECT_TRUE(map.set_source_content(0, numbered("content of step ", step)).ok());
    chain.push_back(sourcemap::write_vlq(map));
  }
  return chain;
}

// The views point into `chain`, which must stay alive and unchanged while they are used. They
// never set movable_contents, so a build does not take the texts away and the same views can be
// merged again and again.
std::vector<parallel::VlqMapView> views_of(const std::vector<EncodedMap>& chain) {
  std::vector<parallel::VlqMapView> views;
  for (const EncodedMap& map : chain) {
    parallel::VlqMapView view;
    view.mappings = map.mappings;
    view.sources.assign(map.sources.begin(), map.sources.end());
    view.sources_content.assign(map.sources_content.begin(), map.sources_content.end());
    view.names.assign(map.names.begin(), map.names.end());
    views.push_back(std::move(view));
  }
  return views;
}

// The reference for merge_maps: one map at a time on the calling thread, each earlier map extended
// through the result so far. It needs at least one view, as it begins with the last.
MapResult compose_one_by_one(const std::vector<parallel::VlqMapView>& views) {
  MapResult result = build_map(views.back());
  // The test lowers the index before the body runs: with three views it starts at 2 and the body
  // sees 1, then 0. A single view skips the loop.
  for (std::size_t index = views.size() - 1; index-- > 0;) {
    MapResult map = build_map(views[index]);
    EXPECT_TRUE(sourcemap::extends(map.value(), result.value()).ok());
    result = std::move(map);
  }
  return result;
}

std::size_t entries_with_original(const SourceMap& map) {
  std::size_t count = 0;
  for (const Mapping& entry : map.mapping_lines.all_entries()) {
    if (entry.has_original()) ++count;
  }
  return count;
}

TEST(MergeMaps, ResultDoesNotDependOnHowThePoolSplitsTheViews) {
  const std::vector<EncodedMap> chain = random_chain(200, 7);
  const std::vector<parallel::VlqMapView> views = views_of(chain);
  MapResult one_by_one = compose_one_by_one(views);
  // The chain keeps most locations to the end, and every map contributes its own source.
  ASSERT_GT(entries_with_original(one_by_one.value()), 50u);
  const EncodedMap expected = encoded(one_by_one);
  // One source of its own for each of the 200 maps, plus the shared.js they have in common.
  ASSERT_EQ(expected.sources.size(), 201u);

  MapResult on_the_pool = merge_maps(views);
  EXPECT_EQ(encoded(on_the_pool), expected);
  {
    // Held for this block alone, so the repeats below run without the limit.
    parallel::PoolLimit one_thread(1);
    MapResult on_one_thread = merge_maps(views);
    EXPECT_EQ(encoded(on_one_thread), expected);
  }
  // Which thread takes which view changes from run to run, so one equal result would say little
  // about the order of work.
  for (int repeat = 0; repeat < 20; ++repeat) {
    MapResult again = merge_maps(views);
    ASSERT_EQ(encoded(again), expected) << "repeat " << repeat;
  }
}

/// A chain of two maps large enough for every stage to split its work over the pool: the
/// lower map has long lines, some out of column order, and the upper map looks positions up
/// mostly in order, as real chains do.
std::vector<EncodedMap> large_chain(uint32_t seed) {
  std::mt19937 random(seed);
  auto below = [&random](uint32_t bound) {
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random);
  };
  constexpr uint32_t kLines = 600;
  SourceMap lower;
  for (uint32_t i = 0; i < 30; ++i) lower.add_source(numbered("src", i, ".js"));
  for (uint32_t i = 0; i < 50; ++i) lower.add_name(numbered("n", i));
  // Contents with every kind of escape and multi-byte characters, which the document writes
  // in pieces that may cut anywhere.
  const std::string_view kinds[] = {
      "let x = 1;", "\"",   "\\",       "\n",           "\t",
      "\x01",       "\x1f", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"};
  // Only the even sources get a content, so the contents list also has gaps to carry through the
  // merge.
  for (uint32_t i = 0; i < 30; i += 2) {
    std::string content;
    // The ten kinds average 2.5 bytes, so a content is about 75,000 bytes. The fifteen contents
    // together exceed one mebibyte even before escaping, which the document size check in the
    // large merge test relies on.
    for (uint32_t k = 0; k < 30000; ++k) content += kinds[below(std::size(kinds))];
    EXPECT_TRUE(lower.set_source_content(i, content).ok());
  }
  for (uint32_t line = 0; line < kLines; ++line) {
    uint32_t column = 0;
    for (uint32_t entry = 0; entry < 150; ++entry) {
      // About one entry in 40 jumps back to a column from 0 up to the current one; the + 1 keeps
      // the bound above zero at column 0. The others advance by 0 to 11, so equal columns occur as
      // well.
      column = below(40) == 0 ? below(column + 1) : column + below(12);
      OriginalLocation original{below(2000), below(120), below(30), std::nullopt};
      if (below(3) == 0) original.name = below(50);
      lower.mapping_lines.add_mapping(line, Mapping::with_original(column, original));
    }
  }
  SourceMap upper;
  upper.add_source("bundle.js");
  uint32_t line = 0;
  uint32_t column = 0;
  for (uint32_t entry = 0; entry < 120'000; ++entry) {
    if (below(50) == 0) line = below(kLines + 2);
    column = below(30) == 0 ? below(1200) : column + below(9);
    upper.mapping_lines.add_mapping(entry / 30000,
                                    Mapping::with_original(entry, {line, column, 0, std::nullopt}));
  }
  // The upper map goes first, as a chain runs from the final file towards the sources. The tests
  // below rely on index 1 being the lower map.
  return {sourcemap::write_vlq(upper), sourcemap::write_vlq(lower)};
}

TEST(MergeMaps, LargeMapsGiveWhatTheSequentialEngineGives) {
  const std::vector<EncodedMap> chain = large_chain(3);
  // At or below this size the text would not be split, and the comparison would no longer cover
  // the piece-wise work.
  ASSERT_GT(chain[1].mappings.size(), parallel::kPoolMinimumBytes);
  const std::vector<parallel::VlqMapView> views = views_of(chain);

  // The engine's own operations, one after the other on this thread.
  SourceMap lower;
  // The two zeros are the line and column offsets, the same values build_map uses for the offsets
  // these views leave absent.
  ASSERT_TRUE(sourcemap::add_vlq_map(lower, views[1].mappings, views[1].sources,
                                     views[1].sources_content, views[1].names, 0, 0)
                  .ok());
  SourceMap upper;
  ASSERT_TRUE(sourcemap::add_vlq_map(upper, views[0].mappings, views[0].sources,
                                     views[0].sources_content, views[0].names, 0, 0)
                  .ok());
  ASSERT_TRUE(sourcemap::extends(upper, lower).ok());
  const EncodedMap expected = sourcemap::write_vlq(upper);

  // The lower map is checked by itself, so that a fault in reading can be told from one in
  // composing.
  MapResult built = build_map(views[1]);
  ASSERT_TRUE(built.ok());
  EXPECT_TRUE(built.value().mapping_lines == lower.mapping_lines) << "before composition";

  // 0 stands for no limit, leaving the pool at its own size; 2 and 1 restrict it for one round.
  for (const int threads : {0, 2, 1}) {
    SCOPED_TRACE(threads);
    std::optional<parallel::PoolLimit> limit;
    if (threads > 0) limit.emplace(static_cast<std::size_t>(threads));
    MapResult merged = merge_maps(views);
    ASSERT_TRUE(merged.ok());
    // `last_encoded` has to start empty, or encode_document would write from it and never encode
    // the merged map.
    NativeSourceMap record{std::move(merged).value(), std::nullopt};
    auto document = encode_document(record);
    ASSERT_TRUE(document.ok());
    EXPECT_EQ(*record.last_encoded, expected);
    EXPECT_EQ(document.value(), sourcemap::to_json(expected));
    // Large enough for the document to be escaped in pieces.
    EXPECT_GT(document.value().size(), std::size_t{1} << 20);
  }
}

TEST(MergeMaps, LargeMapsFailAsTheSequentialEngineFails) {
  const std::vector<EncodedMap> chain = large_chain(4);
  struct Row {
    std::string_view name;
    std::size_t at;  // where in the lower map's text the damage goes
    std::string_view damage;
  };
  const std::size_t size = chain[1].mappings.size();
  // The middle row steps the source by 17: in iB, i gives 2 and a continuation bit, B adds 1 << 5,
  // and 34 halves to 17. Source steps add up over the text, so the shift carries on into later
  // segments, whose indices may not pass 29.
  const Row rows[] = {
      {"invalid digit near the end", size - 3, "="},
      {"unfinished segment at the end", size, ",AA"},
      {"source index out of range in the middle", size / 2, "AiBAA,"},
  };
  for (const Row& row : rows) {
    // The view below borrows this copy, so it has to live until merge_maps returns.
    std::string damaged = chain[1].mappings;
    damaged.insert(row.at, row.damage);
    std::vector<parallel::VlqMapView> views = views_of(chain);
    views[1].mappings = damaged;
    MapResult merged = merge_maps(views);
    ASSERT_FALSE(merged.ok()) << row.name;
    EXPECT_EQ(merged.error(), kEngineFailure) << row.name;
  }
}

TEST(MergeMaps, ABadViewAmongManyFailsTheWholeCall) {
  struct Row {
    std::string_view name;
    std::vector<std::size_t> bad_indices;
  };
  // An empty list stands for all 256 views and is filled in by the loop below.
  const Row rows[] = {
      {"first", {0}}, {"middle", {117}}, {"last", {255}}, {"several", {3, 90, 91, 200, 255}},
      {"all", {}},
  };
  const std::vector<EncodedMap> chain = random_chain(256, 11);
  for (const Row& row : rows) {
    std::vector<parallel::VlqMapView> views = views_of(chain);
    std::vector<std::size_t> bad = row.bad_indices;
    if (bad.empty()) {
      for (std::size_t index = 0; index < views.size(); ++index) bad.push_back(index);
    }
    // A segment naming source 2 while each view lists two sources.
    for (std::size_t index : bad) views[index].mappings = "AEAA";
    // With several bad views, the one that fails first depends on scheduling. The caller must see
    // the same error whichever it is, including when build_all finds the stop flag raised but no
    // stored error.
    for (int repeat = 0; repeat < 10; ++repeat) {
      MapResult merged = merge_maps(views);
      ASSERT_FALSE(merged.ok()) << row.name;
      EXPECT_EQ(merged.error(), kEngineFailure) << row.name;
    }
  }
}

TEST(MergeMaps, ConcurrentCallsKeepTheirFailuresApart) {
  const std::vector<EncodedMap> chain = random_chain(64, 5);
  const std::vector<parallel::VlqMapView> good = views_of(chain);
  std::vector<parallel::VlqMapView> bad = good;
  // One bad view among 64, so a failing call usually has other views in progress when the failure
  // is raised.
  bad[40].mappings = "AEAA";
  MapResult reference = merge_maps(good);
  const EncodedMap expected = encoded(reference);

  // Callers on even threads always fail, those on odd threads never do.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> callers;
  for (std::size_t caller = 0; caller < mismatches.size(); ++caller) {
    // The caller number is captured by value, because the loop variable moves on while the thread
    // is running.
    callers.emplace_back([&, caller] {
      const bool failing = caller % 2 == 0;
      for (int repeat = 0; repeat < 25; ++repeat) {
        MapResult merged = merge_maps(failing ? bad : good);
        const bool as_expected =
            failing ? !merged.ok() && merged.error() == kEngineFailure
                    : merged.ok() && sourcemap::write_vlq(merged.value()) == expected;
        if (!as_expected) ++mismatches[caller];
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(MergeMaps, TwoBadViewsFailAlsoWithoutThePool) {
  const parallel::VlqMapView views[] = {view_a(), view_of("AA", {"x.js"}),
                                        view_of("AAAAC", {"y.js"})};
  // With one thread the views share a single worker, so the views still waiting after the first
  // failure are skipped. Both bad views give the same error, so it does not matter which is met
  // first.
  parallel::PoolLimit one_thread(1);
  MapResult merged = merge_maps(views);
  ASSERT_FALSE(merged.ok());
  EXPECT_EQ(merged.error(), kEngineFailure);
}

// Texts taken on the pool where index `out_of_memory` runs out while it is taken and index
// `malformed` is not a record; every other text is a valid record.
struct ReadFailureRow {
  std::size_t out_of_memory;
  std::size_t malformed;
  parallel::BindingError expected;
};

TEST(ReadRecords, MemoryRunningOutNamesNoMapAndTheLowestFailingIndexWins) {
  constexpr std::size_t kCount = 64;
  // One past the last index, so no text ever matches it and the row has no fault of that kind.
  constexpr std::size_t kNone = kCount;
  constexpr std::string_view kValid = R"({"mappings":"AAAA","sources":["a.js"]})";
  // Valid JSON without the required field. The lack shows at the closing brace, the 14th
  // character, which is the column named in the expected error.
  constexpr std::string_view kMalformed = R"({"sources":[]})";
  const parallel::BindingError unreadable_3{
      "Failed to parse source map at index `3`: missing field `mappings` at line 1 column 14",
      parallel::BindingErrorKind::InvalidInput, 3};
  // The third and fifth rows hold both faults in opposite orders: with 40 and 3 the malformed text
  // decides, with 2 and 30 the lack of memory does. The index settles it, not the kind.
  const ReadFailureRow rows[] = {
      {5, kNone, parallel::BindingError::out_of_memory()},
      {kCount - 1, kNone, parallel::BindingError::out_of_memory()},
      {40, 3, unreadable_3},
      {kNone, 3, unreadable_3},
      {2, 30, parallel::BindingError::out_of_memory()},
  };
  for (const ReadFailureRow& row : rows) {
    // No total size is given, so the default, the largest size_t, applies and these short texts do
    // not keep the stage on the calling thread.
    auto records = read_records(kCount, [&](std::size_t index) {
      if (index == row.out_of_memory) throw std::bad_alloc();
      const std::string_view text = index == row.malformed ? kMalformed : kValid;
      // The capacity equals the length, so the reader is offered no room past the end of the text.
      return formats::InputText{text.data(), text.size(), text.size(), {}};
    });
    ASSERT_FALSE(records.ok());
    EXPECT_EQ(records.error(), row.expected) << records.error().reason();
  }
}

TEST(EncodeDocument, WritesTheEmptyDocumentAndKeepsItsEncodedMap) {
  NativeSourceMap record;
  ASSERT_FALSE(record.last_encoded.has_value());
  auto document = encode_document(record);
  ASSERT_TRUE(document.ok());
  EXPECT_EQ(
      document.value(),
      R"({"version":3,"mappings":"","names":[],"sources":[],"sourcesContent":[],"file":null})");
  ASSERT_TRUE(record.last_encoded.has_value());
  // An encoded map with nothing in it still counts as encoded: encode_document goes by presence,
  // not by content.
  EXPECT_EQ(*record.last_encoded, EncodedMap{});
}

TEST(EncodeDocument, SortsTheMapThenKeepsOnlyItsEncodedForm) {
  NativeSourceMap record;
  const uint32_t source = record.map.add_source("a.js");
  const uint32_t name = record.map.add_name("n");
  ASSERT_TRUE(record.map.set_source_content(source, "let n;").ok());
  // Appended out of column order: the writer sorts the line.
  record.map.mapping_lines.add_mapping(
      0, Mapping::with_original(4, OriginalLocation{0, 4, source, {}}));
  record.map.mapping_lines.add_mapping(
      0, Mapping::with_original(0, OriginalLocation{0, 0, source, name}));
  record.map.mapping_lines.add_mapping(2, Mapping::generated_only(2));
  const std::string expected =
      R"({"version":3,"mappings":"AAAAA,IAAI;;E","names":["n"],"sources":["a.js"],)"
      R"("sourcesContent":["let n;"],"file":null})";

  auto first = encode_document(record);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.value(), expected);
  EXPECT_EQ(*record.last_encoded, (EncodedMap{"AAAAA,IAAI;;E", {"n"}, {"a.js"}, {"let n;"}}));
  // The map is released: later calls and copies of the record are served by the encoded form.
  EXPECT_EQ(record.map.mapping_lines.size(), 0u);
  EXPECT_TRUE(record.map.sources.empty());
  EXPECT_TRUE(record.map.sources_content.empty());
  EXPECT_TRUE(record.map.names.empty());
  // Copied after the first call, so the copy holds no engine entries and its document can come
  // from the encoded form alone.
  NativeSourceMap copy = record;
  // Pointers, so that the second call runs on the record itself and not on another copy of it.
  for (NativeSourceMap* later : {&record, &copy}) {
    auto again = encode_document(*later);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), expected);
  }
}

}  // namespace
}  // namespace zenvora::chain
