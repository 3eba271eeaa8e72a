#include "zenvora/chain/native_source_map.h"

#include <gtest/gtest.h>

#include <string>

#include "zenvora/chain/pipeline.h"

namespace zenvora::chain {
namespace {

using sourcemap::Mapping;

TEST(RecordBytes, CountsTheMapUntilItIsEncodedThenOnlyTheEncodedForm) {
  NativeSourceMap record;
  const std::size_t empty = record_bytes(record);
  EXPECT_GE(empty, sizeof record);

  const std::string content(10000, 'c');
  const uint32_t source = record.map.add_source(std::string(2000, 's'));
  ASSERT_TRUE(record.map.set_source_content(source, content).ok());
  record.map.add_name(std::string(3000, 'n'));
  for (uint32_t column = 0; column < 1000; ++column) {
    record.map.mapping_lines.add_mapping(column % 10, Mapping::generated_only(column));
  }
  const std::size_t filled = record_bytes(record);
  EXPECT_GE(filled - empty, 2000 + 10000 + 3000 + 1000 * sizeof(Mapping));

  // Once encoded, the record holds the encoded form's copies of the texts and its mappings
  // text, and no longer the map's entries.
  ASSERT_TRUE(encode_document(record).ok());
  const std::size_t encoded = record_bytes(record);
  EXPECT_GE(encoded - empty, 2000 + 10000 + 3000 + record.last_encoded->mappings.size());
  EXPECT_LT(encoded - empty,
            2000 + 10000 + 3000 + record.last_encoded->mappings.size() + 1000 * sizeof(Mapping));
}

}  // namespace
}  // namespace zenvora::chain
