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
  record.map.mapping_lines.add_mapping(
      0, Mapping::with_original(4, OriginalLocation{0, 4, source, {}}));
  record.map.mapping_lines.add_mapping(
      0, Mapping::with_original(0, OriginalLocation{0, 0, source, name}));

  auto first = encode_document(record);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.value(),
            R"({"version":3,"mappings":"AAAAA,IAAI","names":["n"],"sources":["a.js"],)"
            R"("sourcesContent":["let n;"],"file":null})");
  EXPECT_EQ(*record.last_encoded, (EncodedMap{"AAAAA,IAAI", {"n"}, {"a.js"}, {"let n;"}}));
  EXPECT_TRUE(record.map.mapping_lines.is_sorted(0));

  record.map.mapping_lines.add_mapping(1, Mapping::generated_only(2));
  auto second = encode_document(record);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(record.last_encoded->mappings, "AAAAA,IAAI;E");
  EXPECT_NE(second.value(), first.value());
}

}  // namespace
}  // namespace zenvora::core
