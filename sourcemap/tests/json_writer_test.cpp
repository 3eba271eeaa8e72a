/*
 * Pins the exact text of the JSON document written for an encoded map, and the string escaping
 * used inside it. The documents are compared as whole strings, so member order, spacing and the
 * constant `"file":null` are all part of the contract. Escaping is also tested directly through a
 * function that appends a quoted string to an existing buffer.
 */
#include "zenvora/sourcemap/json_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zenvora::sourcemap {
namespace {

using namespace std::string_view_literals;

std::string json_string(std::string_view text) {
  std::string out;
  append_json_string(text, out);
  return out;
}

TEST(ToJson, WritesTheEmptyMapExactly) {
  EXPECT_EQ(
      to_json(EncodedMap{}),
      R"({"version":3,"mappings":"","names":[],"sources":[],"sourcesContent":[],"file":null})");
}

TEST(ToJson, WritesMembersInTheirFixedOrder) {
  // The initializers follow the field order mappings, names, sources, contents, which is also the
  // order of these members in the output.
  const EncodedMap one_source{"AAAA", {}, {"a.js"}, {"x"}};
  EXPECT_EQ(
      to_json(one_source),
      R"({"version":3,"mappings":"AAAA","names":[],"sources":["a.js"],"sourcesContent":["x"],"file":null})");

  // Three sources with two contents: the shorter array is written as it is, without padding for
  // c.js, and the empty first content stays as "" so that "B" keeps its position.
  const EncodedMap several{"AAAAA;CACA", {"x", "y"}, {"a.js", "b.js", "c.js"}, {"", "B"}};
  EXPECT_EQ(
      to_json(several),
      R"({"version":3,"mappings":"AAAAA;CACA","names":["x","y"],"sources":["a.js","b.js","c.js"],"sourcesContent":["","B"],"file":null})");
}

TEST(ToJson, EscapesEveryStringMember) {
  const EncodedMap encoded{"A", {"n\""}, {"a\\b.js"}, {"line\n"}};
  EXPECT_EQ(
      to_json(encoded),
      R"({"version":3,"mappings":"A","names":["n\""],"sources":["a\\b.js"],"sourcesContent":["line\n"],"file":null})");
}

TEST(AppendJsonString, EscapesEveryCaseOfTheTable) {
  struct EscapeCase {
    std::string_view text;
    std::string_view written;
  };
  const EscapeCase cases[] = {
      {"", R"("")"},
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\x01", R"("\u0001")"},
      {"\x1f", R"("\u001f")"},
      {"\x0b\x1a", R"("\u000b\u001a")"},
      {"\0"sv, R"("\u0000")"},
      {"a/b", R"("a/b")"},
      {"\x7f", "\"\x7f\""},
      {"\xc3\xa9\xe2\x82\xac", "\"\xc3\xa9\xe2\x82\xac\""},
      {"\xff\x80 stray bytes", "\"\xff\x80 stray bytes\""},
      {"q\"b\\t\tn\nu\x01/", R"("q\"b\\t\tn\nu\u0001/")"},
  };
  for (const EscapeCase& row : cases) {
    SCOPED_TRACE(row.written);
    EXPECT_EQ(json_string(row.text), row.written);
  }
}

TEST(AppendJsonString, FindsEscapesAtEveryPositionOfALongText) {
  // Long texts are scanned in blocks; an escape must be found wherever it falls in a block.
  for (std::size_t length = 1; length <= 48; ++length) {
    for (std::size_t position = 0; position < length; ++position) {
      std::string text(length, 'a');
      text[position] = '\x1f';
      // One byte becomes six and two quotes are added, so the result is length + 7 characters. At
      // the last position `substr(position + 1)` starts exactly at the end, which is allowed and
      // gives an empty string.
      const std::string expected =
          '"' + text.substr(0, position) + "\\u001f" + text.substr(position + 1) + '"';
      ASSERT_EQ(json_string(text), expected) << "length " << length << " position " << position;
    }
  }
}

TEST(AppendJsonString, AppendsAfterExistingText) {
  std::string out = "[";
  append_json_string("a\"b", out);
  EXPECT_EQ(out, R"(["a\"b")");
}

}  // namespace
}  // namespace zenvora::sourcemap
