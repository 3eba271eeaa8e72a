#include "zenvora/core/native_source_map.h"

#include <gtest/gtest.h>

#include <string>

#include "print_encoded_map.h"

namespace zenvora::core {
namespace {

using sourcemap::EncodedMap;
using sourcemap::Mapping;
using sourcemap::OriginalLocation;

TEST(EncodeDocument, WritesTheEmptyDocumentAndKeepsItsEncodedMap) {
  NativeSourceMap record;
  ASSERT_FALSE(record.last_encoded.has_value());
  auto document = encode_document(record);
  ASSERT_TRUE(document.ok());
  EXPECT_EQ(
      document.value(),
      R"({"version":3,"mappings":"","names":[],"sources":[],"sourcesContent":[],"file":null})");
  ASSERT_TRUE(record.last_encoded.has_value());
  EXPECT_EQ(*record.last_encoded, EncodedMap{});
}

TEST(EncodeDocument, SortsTheMapAndReplacesTheLastEncodedMapOnEveryCall) {
  NativeSourceMap record;
  const uint32_t source = record.map.add_source("a.js");
  const uint32_t name = record.map.add_name("n");
  ASSERT_TRUE(record.map.set_source_content(source, "let n;").ok());
  // Appended out of column order: the writer sorts the line in place.
  record.map.line_at(0).add_mapping(Mapping::with_original(4, OriginalLocation{0, 4, source, {}}));
  record.map.line_at(0).add_mapping(
      Mapping::with_original(0, OriginalLocation{0, 0, source, name}));

  auto first = encode_document(record);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.value(),
            R"({"version":3,"mappings":"AAAAA,IAAI","names":["n"],"sources":["a.js"],)"
            R"("sourcesContent":["let n;"],"file":null})");
  EXPECT_EQ(*record.last_encoded, (EncodedMap{"AAAAA,IAAI", {"n"}, {"a.js"}, {"let n;"}}));
  EXPECT_TRUE(record.map.mapping_lines[0].is_sorted);

  record.map.line_at(1).add_mapping(Mapping::generated_only(2));
  auto second = encode_document(record);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(record.last_encoded->mappings, "AAAAA,IAAI;E");
  EXPECT_NE(second.value(), first.value());
}

TEST(RecordBytes, CountsAtLeastTheTextsAndEntriesOfTheMapAndOfItsEncodedForm) {
  NativeSourceMap record;
  const std::size_t empty = record_bytes(record);
  EXPECT_GE(empty, sizeof record);

  const std::string content(10000, 'c');
  const uint32_t source = record.map.add_source(std::string(2000, 's'));
  ASSERT_TRUE(record.map.set_source_content(source, content).ok());
  record.map.add_name(std::string(3000, 'n'));
  for (uint32_t column = 0; column < 1000; ++column) {
    record.map.line_at(column % 10).add_mapping(Mapping::generated_only(column));
  }
  const std::size_t filled = record_bytes(record);
  EXPECT_GE(filled - empty, 2000 + 10000 + 3000 + 1000 * sizeof(Mapping));

  // The encoded form copies every text and adds the mappings text.
  ASSERT_TRUE(encode_document(record).ok());
  EXPECT_GE(record_bytes(record) - filled,
            2000 + 10000 + 3000 + record.last_encoded->mappings.size());
}

}  // namespace
}  // namespace zenvora::core
