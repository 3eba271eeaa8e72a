/*
 * Checks record_bytes through lower bounds on its growth, first as the map is filled and then once
 * encode_document has stored the encoded form.
 */
#include "zenvora/core/native_source_map.h"

#include <gtest/gtest.h>

#include <string>

#include "zenvora/core/pipeline.h"

namespace zenvora::core {
namespace {

using sourcemap::Mapping;

TEST(RecordBytes, CountsAtLeastTheTextsAndEntriesOfTheMapAndOfItsEncodedForm) {
  NativeSourceMap record;
  // This baseline is subtracted below, so the record's fixed size cannot help meet the bound.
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
