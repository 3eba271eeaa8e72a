/*
 * Checks how failures are recorded for JavaScript: which number a Node-API status is stored as,
 * which name that number reads back as, and what becomes of a binding error's kind, reason and map
 * index. The status tests build errors directly, while the binding tests pass whole errors through
 * to_node_api_error and compare all that comes out.
 */
#include "node_api_error.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zenvora::binding {
namespace {

struct StatusRow {
  int value;
  std::string_view name;
};

// The numbers are spelled out here instead of being taken from the position in the list, so a name
// inserted, dropped or moved in the implementation's table fails the test.
constexpr StatusRow kStatusRows[] = {
    {0, "Ok"},
    {1, "InvalidArg"},
    {2, "ObjectExpected"},
    {3, "StringExpected"},
    {4, "NameExpected"},
    {5, "FunctionExpected"},
    {6, "NumberExpected"},
    {7, "BooleanExpected"},
    {8, "ArrayExpected"},
    {9, "GenericFailure"},
    {10, "PendingException"},
    {11, "Cancelled"},
    {12, "EscapeCalledTwice"},
    {13, "HandleScopeMismatch"},
    {14, "CallbackScopeMismatch"},
    {15, "QueueFull"},
    {16, "Closing"},
    {17, "BigintExpected"},
    {18, "DateExpected"},
    {19, "ArrayBufferExpected"},
    {20, "DetachableArraybufferExpected"},
    {21, "WouldDeadlock"},
};

TEST(NodeApiErrorTest, KnownStatusesKeepTheirValueAndName) {
  for (const StatusRow& row : kStatusRows) {
    const NodeApiError error(static_cast<napi_status>(row.value), "why");
    EXPECT_EQ(error.status, row.value);
    EXPECT_EQ(status_name(error.status), row.name) << row.value;
  }
}

TEST(NodeApiErrorTest, StatusesAboveTheLastKnownOneAreRecordedAsUnknown) {
  // Values that still lie inside the range of the napi_status enumeration (five bits).
  for (const int reported : {22, 23, 31}) {
    // The recorded number is 1024 for 22, 23 and 31 alike, so the status first reported cannot be
    // told from the error afterwards.
    const NodeApiError error(static_cast<napi_status>(reported), "why");
    EXPECT_EQ(error.status, NodeApiError::kUnknownStatus) << reported;
    EXPECT_EQ(status_name(error.status), "Unknown") << reported;
    EXPECT_EQ(error.reason, "why");
  }
  // These two go straight to status_name as plain ints, because 1024 does not fit the enumeration;
  // -1 covers the lower end of the range check.
  EXPECT_EQ(status_name(NodeApiError::kUnknownStatus), "Unknown");
  EXPECT_EQ(status_name(-1), "Unknown");
}

TEST(NodeApiErrorTest, BindingErrorsBecomeGenericFailuresWithThePrefixedReason) {
  struct Row {
    parallel::BindingError error;
    std::string_view reason;
  };
  // A reason starts with the fixed text of its kind, and a detail such as "x" follows after a
  // comma. No row sets a map index, so none may appear in the result.
  const Row rows[] = {
      {{std::nullopt, parallel::BindingErrorKind::Internal},
       "[Zenvora-SourceMap] Internal SourceMap Error"},
      {{"x", parallel::BindingErrorKind::Internal},
       "[Zenvora-SourceMap] Internal SourceMap Error, x"},
      {{std::nullopt, parallel::BindingErrorKind::Utf8Encoding},
       "[Zenvora-SourceMap] UTF8 Encoding Error"},
      {{"bad", parallel::BindingErrorKind::JsonSerialization},
       "[Zenvora-SourceMap] JSON Serialization Error, bad"},
  };
  for (const Row& row : rows) {
    const NodeApiError error = to_node_api_error(row.error);
    EXPECT_EQ(status_name(error.status), "GenericFailure");
    EXPECT_EQ(error.reason, row.reason);
    EXPECT_EQ(error.map_index, std::nullopt);
  }
}

TEST(NodeApiErrorTest, RefusedInputBecomesInvalidArgAndEveryKindKeepsItsMapIndex) {
  struct Row {
    parallel::BindingError error;
    std::string_view code;
    std::string_view reason;
    std::optional<std::size_t> map_index;
  };
  // Refused input keeps its message without the prefix, and context goes in front of it: "bad"
  // becomes "Failed at `2`: bad". The out-of-memory row expects no index although one is given:
  // to_node_api_error copies the index as it finds it, so that error has none by the time it
  // arrives.
  const Row rows[] = {
      {parallel::BindingError::invalid_input("bad").with_context("Failed at `2`").with_map_index(2),
       "InvalidArg", "Failed at `2`: bad", 2},
      {parallel::BindingError::invalid_input("sections[0] is not an object"), "InvalidArg",
       "sections[0] is not an object", std::nullopt},
      {parallel::BindingError::from_engine({sourcemap::SourceMapErrorKind::VlqOverflow, {}})
           .with_map_index(7),
       "GenericFailure", "[Zenvora-SourceMap] Internal SourceMap Error", 7},
      {parallel::BindingError::out_of_memory().with_map_index(1), "GenericFailure",
       "[Zenvora-SourceMap] Out of memory", std::nullopt},
  };
  for (const Row& row : rows) {
    const NodeApiError error = to_node_api_error(row.error);
    EXPECT_EQ(status_name(error.status), row.code) << row.reason;
    EXPECT_EQ(error.reason, row.reason);
    EXPECT_EQ(error.map_index, row.map_index) << row.reason;
  }
}

TEST(NodeApiErrorTest, NamesTheMapOnlyWhenGivenAnIndex) {
  // Without the third argument the index stays empty, which differs from an index of 0, the first
  // map.
  EXPECT_EQ(NodeApiError(napi_invalid_arg, "why").map_index, std::nullopt);
  EXPECT_EQ(NodeApiError(napi_invalid_arg, "why", 4).map_index, 4U);
}

}  // namespace
}  // namespace zenvora::binding
