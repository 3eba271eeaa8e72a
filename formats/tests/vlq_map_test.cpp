/*
 * Feeds JSON texts to from_json and checks the record or the fault that comes back. Three tables
 * drive most of it: good rows are read through from_json and again straight through
 * read_record_exact, bad rows check the message and, where one is given, the column, and position
 * rows check the whole output of describe(). Single tests then cover the padded entry point, the
 * arithmetic in ReadFault and reading on several threads. The PrintTo overloads make failures
 * readable.
 */
#include "zenvora/formats/vlq_map.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "../src/exact_record_reader.h"

namespace zenvora::formats {
namespace {

using TextList = std::vector<std::optional<std::string>>;
using NameList = std::vector<std::string>;

// The arrays sit one inside the other: 3 gives `[[[]]]`. Inside a record, the record itself is
// level one, so 126 reaches the limit of 127 in kMaxNestingDepth and 127 goes past it.
std::string nested_arrays(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

// Takes an optional list, so that a missing list prints as `absent` and an empty one as `[]`, two
// states the readers keep apart. A comma follows each element, the last included: two names print
// as `["a","b",]`.
std::string quoted_list(const auto& list) {
  if (!list) return "absent";
  std::string out = "[";
  for (const auto& element : *list) {
    // Names are plain strings while the other two lists hold optional ones. The branch has to be
    // `if constexpr`, because testing and dereferencing a std::string as the other branch does
    // would not compile.
    if constexpr (std::is_same_v<std::decay_t<decltype(element)>, std::string>) {
      out += testing::PrintToString(element) + ",";
    } else {
      out += element ? testing::PrintToString(*element) + "," : "null,";
    }
  }
  return out + "]";
}

std::string optional_text(const std::optional<int64_t>& offset) {
  return offset ? std::to_string(*offset) : "absent";
}

}  // namespace

// GoogleTest finds PrintTo by argument-dependent lookup, which searches the namespace of the type
// but not an unnamed namespace nested in it. The unnamed namespace is therefore closed before this
// function and reopened after it; moved inside, the function would be passed over.
void PrintTo(const VlqMap& record, std::ostream* out) {
  *out << "{mappings " << testing::PrintToString(record.mappings) << ", sources "
       << quoted_list(record.sources) << ", sourcesContent " << quoted_list(record.sources_content)
       << ", names " << quoted_list(record.names) << ", lineOffset "
       << optional_text(record.line_offset) << ", columnOffset "
       << optional_text(record.column_offset) << "}";
}

namespace {

// `name` becomes part of the test's name, so it must be unique within the table and use only
// letters, digits and underscores. Members left out of `expected` keep their defaults: `{}` means
// empty mappings and everything else absent.
struct GoodCase {
  const char* name;
  std::string json;
  VlqMap expected;
};

void PrintTo(const GoodCase& row, std::ostream* out) { *out << row.name; }

class FromJsonGood : public testing::TestWithParam<GoodCase> {};

// from_json gives the text's own length as its capacity, so no padding is claimed after it. The
// ASSERT lines stop the test before value() is called on a result that holds a fault.
TEST_P(FromJsonGood, ReadsTheRecord) {
  const GoodCase& good = GetParam();
  auto read = from_json(good.json);
  ASSERT_TRUE(read.ok()) << read.error().describe();
  EXPECT_EQ(read.value(), good.expected);
  // Most of these take the simdjson path; the exact reader must read them the same way.
  auto exact = read_record_exact(good.json);
  ASSERT_TRUE(exact.ok()) << exact.error().describe();
  EXPECT_EQ(exact.value(), good.expected);
}

// `escapes_resolved` passes the length 17 because its text ends in a NUL, which construction from
// a plain C string would drop: ten single-byte characters, two bytes for U+00E9, four for the
// surrogate pair, then the NUL. In `objects_127_levels_deep` the record, 125 arrays and the
// innermost object add up to 127 levels, the deepest allowed. An explicit `null` for a list or an
// offset reads like a missing key.
INSTANTIATE_TEST_SUITE_P(
    Records, FromJsonGood,
    testing::Values(
        GoodCase{"only_empty_mappings", R"({"mappings":""})", {}},
        GoodCase{"null_lists_are_absent",
                 R"({"mappings":"AAAA","sources":null,"names":null,"sourcesContent":null})",
                 {.mappings = "AAAA"}},
        GoodCase{"null_elements_kept_in_order",
                 R"({"mappings":"A","sources":["a.js",null],"sourcesContent":[null,"x"]})",
                 {.mappings = "A",
                  .sources = TextList{"a.js", std::nullopt},
                  .sources_content = TextList{std::nullopt, "x"}}},
        GoodCase{"empty_lists_are_present",
                 R"({"mappings":"","sources":[],"sourcesContent":[ ],"names":[]})",
                 {.sources = TextList{}, .sources_content = TextList{}, .names = NameList{}}},
        GoodCase{"unknown_keys_skipped",
                 R"({"version":3,"file":"out.js","sourceRoot":"","x_deep":[{"a":[1,-2.5e3,)"
                 R"({"b":null}]},true,false,"s",{}],"x_dup":1,"x_dup":2,"mappings":"AAAA"})",
                 {.mappings = "AAAA"}},
        GoodCase{"offsets",
                 R"({"mappings":"","lineOffset":-5,"columnOffset":-0})",
                 {.line_offset = -5, .column_offset = 0}},
        GoodCase{"offset_limits",
                 R"({"mappings":"","lineOffset":-9223372036854775808,)"
                 R"("columnOffset":9223372036854775807})",
                 {.line_offset = INT64_MIN, .column_offset = INT64_MAX}},
        GoodCase{"null_offsets", R"({"mappings":"","lineOffset":null,"columnOffset":null})", {}},
        GoodCase{"array_shape_nulls", R"(["AAAA",null,null,null,null,null])", {.mappings = "AAAA"}},
        GoodCase{"array_shape_full",
                 R"(["AA",["a.js"],["x"],["n"],-5,7])",
                 {.mappings = "AA",
                  .sources = TextList{"a.js"},
                  .sources_content = TextList{"x"},
                  .names = NameList{"n"},
                  .line_offset = -5,
                  .column_offset = 7}},
        GoodCase{"whitespace_around",
                 " \t\r\n{ \"mappings\" : \"\" , \"names\" : [ ] } \n\n",
                 {.names = NameList{}}},
        GoodCase{"escapes_resolved",
                 R"({"mappings":"a\"b\\\/\b\f\n\r\t\u00e9\uD83D\uDE00\u0000"})",
                 {.mappings = std::string("a\"b\\/\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80\0", 17)}},
        GoodCase{"utf8_kept",
                 "{\"mappings\":\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"}",
                 {.mappings = "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"}},
        GoodCase{"escaped_key_matches", R"({"m\u0061ppings":"A"})", {.mappings = "A"}},
        GoodCase{"numbers_beyond_64_bits_skipped",
                 R"({"mappings":"","x":[123456789012345678901234567890,-1e-400,1E+308]})",
                 {}},
        GoodCase{"arrays_127_levels_deep", R"({"mappings":"","x":)" + nested_arrays(126) + "}", {}},
        GoodCase{"objects_127_levels_deep",
                 R"({"mappings":"","x":)" + std::string(125, '[') + R"({"y":1})" +
                     std::string(125, ']') + "}",
                 {}}),
    [](const testing::TestParamInfo<GoodCase>& param_info) {
      return std::string(param_info.param.name);
    });

struct BadCase {
  const char* name;
  std::string json;
  std::string message;
  std::size_t column = 0;  // 0: the position is not checked; every case is on line 1
};

void PrintTo(const BadCase& row, std::ostream* out) { *out << row.name; }

class FromJsonBad : public testing::TestWithParam<BadCase> {};

// from_json can only return a fault by way of the exact reader, so these rows pin down that
// reader's wording. A text the fast reader accepted by mistake would fail at ASSERT_FALSE.
TEST_P(FromJsonBad, FaultsWithTheMessage) {
  const BadCase& bad = GetParam();
  auto read = from_json(bad.json);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message, bad.message);
  if (bad.column != 0) {
    EXPECT_EQ(read.error().line, 1u);
    EXPECT_EQ(read.error().column, bad.column);
  }
}

// The column shows which byte takes the blame. A repeated key is faulted at its opening quote,
// even when its first value was null: the second `lineOffset` starts at column 34. A missing field
// is reported at the closing brace, a trailing comma at the comma, and a text that ends early one
// past its last byte, so the 13 bytes of `open_string` give 14. In `arrays_128_levels_deep` the
// first bracket is at column 20 and the 127th at 20 + 126 = 146; the record makes that level 128.
INSTANTIATE_TEST_SUITE_P(
    RecordFaults, FromJsonBad,
    testing::Values(
        BadCase{"empty_text", "", "EOF while parsing a value", 1},
        BadCase{"only_whitespace", "  \n", "EOF while parsing a value"},
        BadCase{"bare_string", R"("abc")", R"(invalid type: string "abc", expected struct VlqMap)",
                1},
        BadCase{"bare_integer", " 5", "invalid type: integer `5`, expected struct VlqMap", 2},
        BadCase{"bare_float", "1.5", "invalid type: floating point `1.5`, expected struct VlqMap"},
        BadCase{"bare_null", "null", "invalid type: null, expected struct VlqMap"},
        BadCase{"bare_true", "true", "invalid type: boolean `true`, expected struct VlqMap"},
        BadCase{"empty_object", "{}", "missing field `mappings`", 2},
        BadCase{"key_case_differs", R"({"Mappings":""})", "missing field `mappings`", 15},
        BadCase{"mappings_twice", R"({"mappings":"","mappings":""})", "duplicate field `mappings`",
                16},
        BadCase{"offset_null_then_set", R"({"mappings":"","lineOffset":null,"lineOffset":3})",
                "duplicate field `lineOffset`", 34},
        BadCase{"sources_null_twice", R"({"sources":null,"sources":null,"mappings":""})",
                "duplicate field `sources`"},
        BadCase{"mappings_integer", R"({"mappings":5})",
                "invalid type: integer `5`, expected a string", 13},
        BadCase{"mappings_null", R"({"mappings":null})", "invalid type: null, expected a string"},
        BadCase{"mappings_sequence", R"({"mappings":["a"]})",
                "invalid type: sequence, expected a string", 13},
        BadCase{"mappings_map", R"({"mappings":{}})", "invalid type: map, expected a string"},
        BadCase{"sources_string", R"({"mappings":"","sources":"a\"b"})",
                R"(invalid type: string "a\"b", expected a sequence)", 26},
        BadCase{"sources_integer_element", R"({"mappings":"","sources":[1]})",
                "invalid type: integer `1`, expected a string", 27},
        BadCase{"sources_content_bool_element", R"({"mappings":"","sourcesContent":[false]})",
                "invalid type: boolean `false`, expected a string"},
        BadCase{"names_null_element", R"({"mappings":"","names":["a",null]})",
                "invalid type: null, expected a string", 29},
        BadCase{"names_map", R"({"mappings":"","names":{}})",
                "invalid type: map, expected a sequence"},
        BadCase{"offset_float", R"({"mappings":"","lineOffset":1.0})",
                "invalid type: floating point `1.0`, expected i64", 29},
        BadCase{"offset_exponent", R"({"mappings":"","lineOffset":1e2})",
                "invalid type: floating point `100.0`, expected i64"},
        BadCase{"offset_string", R"({"mappings":"","lineOffset":"1"})",
                R"(invalid type: string "1", expected i64)"},
        BadCase{"offset_sequence", R"({"mappings":"","columnOffset":[]})",
                "invalid type: sequence, expected i64"},
        BadCase{"offset_above_i64", R"({"mappings":"","columnOffset":9223372036854775808})",
                "invalid value: integer `9223372036854775808`, expected i64", 31},
        BadCase{"offset_below_i64", R"({"mappings":"","columnOffset":-9223372036854775809})",
                "invalid value: integer `-9223372036854775809`, expected i64"},
        BadCase{"array_empty", "[ ]", "invalid length 0, expected struct VlqMap with 6 elements",
                3},
        BadCase{"array_one", R"(["A"])", "invalid length 1, expected struct VlqMap with 6 elements",
                5},
        BadCase{"array_five", R"(["A",null,null,null,null])",
                "invalid length 5, expected struct VlqMap with 6 elements"},
        BadCase{"array_seven", R"(["A",null,null,null,null,null,7])", "trailing characters", 31},
        BadCase{"array_comma_after_six", R"(["A",null,null,null,null,null,])", "trailing comma",
                30},
        BadCase{"array_comma_after_five", R"(["A",null,null,null,null,])", "trailing comma"},
        BadCase{"array_mappings_integer", R"([5,null,null,null,null,null])",
                "invalid type: integer `5`, expected a string", 2},
        BadCase{"array_names_null_element", R"(["A",null,null,["x",null],null,null])",
                "invalid type: null, expected a string"},
        BadCase{"array_missing_comma", R"(["A" null])", "expected `,` or `]`", 6},
        BadCase{"trailing_character", R"({"mappings":""} x)", "trailing characters", 17},
        BadCase{"second_value", R"({"mappings":""}{})", "trailing characters", 16},
        BadCase{"trailing_nul_byte", std::string("{\"mappings\":\"\"}\0", 16),
                "trailing characters", 16},
        BadCase{"object_trailing_comma", R"({"mappings":"",})", "trailing comma", 15},
        BadCase{"skipped_list_trailing_comma", R"({"mappings":"","x":[1,]})", "trailing comma"},
        BadCase{"skipped_object_trailing_comma", R"({"mappings":"","x":{"a":1,}})",
                "trailing comma"},
        BadCase{"missing_comma", R"({"mappings":"" "x":1})", "expected `,` or `}`", 16},
        BadCase{"skipped_missing_comma", R"({"mappings":"","x":[1 2]})", "expected `,` or `]`"},
        BadCase{"missing_colon", R"({"mappings" ""})", "expected `:`", 13},
        BadCase{"bare_key", R"({mappings:""})", "key must be a string", 2},
        BadCase{"skipped_number_key", R"({"mappings":"","x":{1:2}})", "key must be a string"},
        BadCase{"open_string", R"({"mappings":")", "EOF while parsing a string", 14},
        BadCase{"open_object", R"({"mappings":"")", "EOF while parsing an object", 15},
        BadCase{"open_list", R"({"mappings":"","x":[)", "EOF while parsing a list"},
        BadCase{"missing_value", R"({"mappings":"","x":)", "EOF while parsing a value"},
        BadCase{"bad_literal", R"({"mappings":"","x":tru})", "expected ident", 23},
        BadCase{"cut_literal", R"({"mappings":"","x":nul)", "EOF while parsing a value"},
        BadCase{"not_a_value", R"({"mappings":"","x":@})", "expected value", 20},
        BadCase{"byte_order_mark", "\xef\xbb\xbf{\"mappings\":\"\"}", "expected value", 1},
        BadCase{"bad_escape", R"({"mappings":"\q"})", "invalid escape", 15},
        BadCase{"bad_hex_escape", R"({"mappings":"\u12G4"})", "invalid escape", 18},
        BadCase{"lone_high_surrogate", R"({"mappings":"\ud800"})", "invalid unicode code point",
                14},
        BadCase{"lone_low_surrogate", R"({"mappings":"\uDC00"})", "invalid unicode code point"},
        BadCase{"high_surrogate_then_letter", R"({"mappings":"\ud800\u0041"})",
                "invalid unicode code point"},
        BadCase{"tab_in_string", "{\"mappings\":\"a\tb\"}",
                "control character (\\u0000-\\u001F) found while parsing a string", 15},
        BadCase{"invalid_utf8_byte", "{\"mappings\":\"a\xff\"}", "invalid unicode code point", 15},
        BadCase{"overlong_utf8", "{\"mappings\":\"\xc0\xaf\"}", "invalid unicode code point"},
        BadCase{"utf8_surrogate", "{\"mappings\":\"\xed\xa0\x80\"}", "invalid unicode code point"},
        BadCase{"cut_utf8", "{\"mappings\":\"\xe2\x82\"}", "invalid unicode code point"},
        BadCase{"utf8_in_skipped_key", "{\"mappings\":\"\",\"\xf5\x80\x80\x80\":1}",
                "invalid unicode code point"},
        BadCase{"leading_zero", R"({"mappings":"","x":01})", "invalid number", 21},
        BadCase{"lone_minus", R"({"mappings":"","x":-})", "invalid number"},
        BadCase{"empty_fraction", R"({"mappings":"","x":1.})", "invalid number"},
        BadCase{"empty_exponent", R"({"mappings":"","x":1e})", "invalid number"},
        BadCase{"huge_float", R"({"mappings":"","x":1e400})", "number out of range", 20},
        BadCase{"huge_negative_float", R"({"mappings":"","x":-0.0001e313})", "number out of range"},
        BadCase{"arrays_128_levels_deep", R"({"mappings":"","x":)" + nested_arrays(127) + "}",
                "recursion limit exceeded", 20 + 126},
        BadCase{"array_shape_128_levels_deep",
                R"(["",null,null,null,null,null,)" + nested_arrays(127) + "]",
                "trailing characters"}),
    [](const testing::TestParamInfo<BadCase>& param_info) {
      return std::string(param_info.param.name);
    });

struct PositionCase {
  const char* name;
  std::string json;
  std::string described;
};

void PrintTo(const PositionCase& row, std::ostream* out) { *out << row.name; }

class FromJsonPosition : public testing::TestWithParam<PositionCase> {};

TEST_P(FromJsonPosition, CountsLinesAndColumns) {
  auto read = from_json(GetParam().json);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().describe(), GetParam().described);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, FromJsonPosition,
    testing::Values(
        PositionCase{"type_fault_on_line_3", "{\n  \"mappings\": \"\",\n  \"names\": [1]\n}",
                     "invalid type: integer `1`, expected a string at line 3 column 13"},
        PositionCase{"trailing_character_on_line_2", "{\"mappings\":\"\"}\n  x",
                     "trailing characters at line 2 column 3"},
        PositionCase{"missing_field_at_closing_brace", "{\n  \"version\": 3\n}",
                     "missing field `mappings` at line 3 column 1"},
        PositionCase{"end_of_text_after_newline", "{\"mappings\":\"\",\r\n",
                     "EOF while parsing an object at line 2 column 1"},
        PositionCase{"columns_count_bytes", "{\"names\":[\"\xc3\xa9\xc3\xa9\", 2]}",
                     "invalid type: integer `2`, expected a string at line 1 column 19"}),
    [](const testing::TestParamInfo<PositionCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(FromJsonPadded, ReadsInPlaceWithoutLookingPastTheText) {
  const std::string json = R"({"mappings":"AAAA","names":["n"]})";
  // Padding bytes that would change the record, or break it, if they were read as text.
  std::string buffer = json + std::string(kJsonPadding, ',');
  // Swaps four commas for four other characters, so the buffer keeps its size of text plus
  // kJsonPadding. The new bytes directly follow the closing brace, where a reader that ran on
  // would meet them first.
  buffer.replace(json.size(), 4, "\"}]x");
  const VlqMap expected{.mappings = "AAAA", .names = NameList{"n"}};

  // The capacity exceeds the length by exactly kJsonPadding, the least that parse_json accepts for
  // reading in place.
  auto in_place = from_json_padded(buffer.data(), json.size(), buffer.size());
  ASSERT_TRUE(in_place.ok()) << in_place.error().describe();
  EXPECT_EQ(in_place.value(), expected);

  // One byte short of that, which makes parse_json work from a copy; the record has to come out
  // the same.
  auto copied = from_json_padded(buffer.data(), json.size(), json.size() + kJsonPadding - 1);
  ASSERT_TRUE(copied.ok()) << copied.error().describe();
  EXPECT_EQ(copied.value(), expected);

  // Leaves out the closing brace, which is still in the buffer as the next byte. Taking it in
  // would complete the record, so the fault shows that `length` is the limit. The text is 32 bytes
  // long, which puts its end at column 33.
  auto cut = from_json_padded(buffer.data(), json.size() - 1, buffer.size());
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().describe(), "EOF while parsing an object at line 1 column 33");
}

// describe() prints the line and column stored in the fault and doesn't derive them from `offset`,
// so the 40 has no effect on the text.
TEST(ReadFault, DescribesMessageAndPosition) {
  const ReadFault fault{.message = "trailing characters", .offset = 40, .line = 12, .column = 3};
  EXPECT_EQ(fault.describe(), "trailing characters at line 12 column 3");
}

// For offset 4 in the fourth row the last newline is at index 1, so the line starts at index 2 and
// the column is 4 - 2 + 1 = 3, one past the last byte. In the fifth row the two bytes of U+00E9
// put `x` at column 3. Offset 9 in `ab` lies beyond the text: the newline search is cut to the two
// bytes present, but the column still comes from the offset, 9 + 1 = 10.
TEST(ReadFault, LocatesItsOffsetAsLineAndByteColumn) {
  struct Row {
    std::string_view text;
    std::size_t offset;
    std::size_t line;
    std::size_t column;
  };
  const Row rows[] = {
      {"", 0, 1, 1},
      {"{}", 1, 1, 2},
      {"a\nbc", 2, 2, 1},
      {"a\nbc", 4, 2, 3},
      {"\n\n\xc3\xa9x", 4, 3, 3},
      {"ab", 9, 1, 10},
  };
  for (const Row& row : rows) {
    // located() can be called only on an rvalue, such as the temporary from at(); it fills in line
    // and column and hands the fault on by move.
    const ReadFault fault = ReadFault::at("m", row.offset).located(row.text);
    EXPECT_EQ(fault.line, row.line) << row.text << " " << row.offset;
    EXPECT_EQ(fault.column, row.column) << row.text << " " << row.offset;
  }
}

// Alternates a good text and a faulty one for 200 rounds on each of eight threads, so that
// anything carried over between reads, within a thread or across threads, would show up as a wrong
// name or a wrong column.
TEST(FromJson, ReadsOnManyThreadsAtOnce) {
  constexpr std::size_t kThreads = 8;
  constexpr int kRounds = 200;
  // One counter for each thread, all created before the first starts: the vector never grows and
  // no two threads write the same element, so no lock is needed.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (std::size_t thread = 0; thread < kThreads; ++thread) {
    // `thread` is captured by value because the loop goes on changing it; `mismatches` is captured
    // by reference and is read here only after the threads are joined.
    threads.emplace_back([thread, &mismatches] {
      const std::string name = "n" + std::to_string(thread);
      const std::string good = R"({"mappings":"AAAA","names":[")" + name + R"("]})";
      const std::string bad = R"({"mappings":"","lineOffset":)" + std::to_string(thread) + ".5}";
      for (int round = 0; round < kRounds; ++round) {
        auto read = from_json(good);
        if (!read.ok() || read.value().names != NameList{name}) ++mismatches[thread];
        auto fault = from_json(bad);
        // The text up to and including the colon is 28 bytes long, so the number starts at column
        // 29 on every thread.
        if (fault.ok() || fault.error().column != 29) ++mismatches[thread];
      }
    });
  }
  // Joining makes the final counts visible here, and destroying a std::thread that is still
  // joinable would end the program.
  for (auto& worker : threads) worker.join();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

}  // namespace
}  // namespace zenvora::formats
