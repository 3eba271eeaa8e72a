#include "../src/fast_record_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "../src/exact_record_reader.h"

namespace zenvora::formats {
namespace {

std::optional<VlqMap> read_fast(const std::string& json) {
  return read_record_fast(json.data(), json.size(), json.size());
}

// Records as tools write them must take the fast path and give what the exact reader gives.
TEST(FastRecordReader, AgreesWithTheExactReaderOnRecords) {
  const std::string records[] = {
      R"({"version":3,"file":"a.js","sources":["a.ts",null],"sourcesContent":[null,"x\n"],)"
      R"("names":["f","\u00e9"],"mappings":"AAAA,CAAC;AACA","lineOffset":-3,"columnOffset":-0})",
      R"(["AAAA",["a.ts"],null,[],null,7])",
      R"({"mappings":"","x":[[[{"y":[1.5,true,null]}]]]})",
  };
  for (const std::string& json : records) {
    SCOPED_TRACE(json);
    const std::optional<VlqMap> fast = read_fast(json);
    auto exact = read_record_exact(json);
    ASSERT_TRUE(fast.has_value());
    ASSERT_TRUE(exact.ok()) << exact.error().describe();
    EXPECT_EQ(*fast, exact.value());
  }
}

// Whatever is not a record, and the rare valid texts simdjson refuses, go to the exact reader.
TEST(FastRecordReader, DeclinesWhatItCannotReadExactly) {
  const std::string texts[] = {
      R"({"mappings":"","mappings":""})",
      R"({"lineOffset":1})",
      R"({"mappings":"","names":[null]})",
      R"({"mappings":"","lineOffset":9223372036854775808})",
      R"({"mappings":"","lineOffset":1.0})",
      R"(["A",null,null,null,null])",
      R"(["A",null,null,null,null,null,null])",
      R"("A")",
      R"({"mappings":""} x)",
      R"({"mappings":"","x":123456789012345678901234567890})",
      R"({"mappings":"","x":)" + std::string(128, '[') + std::string(128, ']') + "}",
  };
  for (const std::string& json : texts) {
    SCOPED_TRACE(json);
    EXPECT_FALSE(read_fast(json).has_value());
  }
}

// After a text large enough to make the thread's parser be replaced, reading goes on as before,
// for texts of every size and for a text the parser refuses.
TEST(FastRecordReader, ReadsOnAfterALargeText) {
  const std::string large_mappings(std::size_t{9} << 20, 'A');
  const std::string large = R"({"mappings":")" + large_mappings + R"(","sources":["a.js"]})";
  const std::string small = R"({"mappings":"AAAA","names":["n"]})";
  for (int round = 0; round < 2; ++round) {
    const std::optional<VlqMap> big = read_fast(large);
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(big->mappings, large_mappings);
    EXPECT_FALSE(read_fast(large.substr(0, large.size() - 1)).has_value());
    const std::optional<VlqMap> little = read_fast(small);
    ASSERT_TRUE(little.has_value());
    EXPECT_EQ(little->mappings, "AAAA");
  }
}

}  // namespace
}  // namespace zenvora::formats
