#include "zenvora/parallel/binding_error.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zenvora::parallel {
namespace {

using sourcemap::SourceMapError;
using sourcemap::SourceMapErrorKind;

struct ReasonRow {
  BindingError error;
  std::string_view reason;
};

TEST(BindingErrorReason, PrefixesKindTextAndAppendsDetail) {
  const ReasonRow rows[] = {
      {{std::nullopt, BindingErrorKind::Internal}, "[Zenvora-SourceMap] Internal SourceMap Error"},
      {{std::nullopt, BindingErrorKind::JsonSerialization},
       "[Zenvora-SourceMap] JSON Serialization Error"},
      {{std::nullopt, BindingErrorKind::Utf8Encoding}, "[Zenvora-SourceMap] UTF8 Encoding Error"},
      {BindingError::out_of_memory(), "[Zenvora-SourceMap] Out of memory"},
      {{"x", BindingErrorKind::Internal}, "[Zenvora-SourceMap] Internal SourceMap Error, x"},
      {{"", BindingErrorKind::Utf8Encoding}, "[Zenvora-SourceMap] UTF8 Encoding Error, "},
  };
  for (const ReasonRow& row : rows) EXPECT_EQ(row.error.reason(), row.reason);
}

TEST(BindingErrorFromEngine, KeepsOnlyTheReason) {
  const BindingError without_reason =
      BindingError::from_engine(SourceMapError{SourceMapErrorKind::VlqOverflow, std::nullopt});
  EXPECT_EQ(without_reason, (BindingError{std::nullopt, BindingErrorKind::Internal}));
  EXPECT_EQ(without_reason.reason(), "[Zenvora-SourceMap] Internal SourceMap Error");

  const BindingError with_reason = BindingError::from_engine(
      SourceMapError{SourceMapErrorKind::SourceIndexOutOfRange, "source 3"});
  EXPECT_EQ(with_reason, (BindingError{"source 3", BindingErrorKind::Internal}));
  EXPECT_EQ(with_reason.reason(), "[Zenvora-SourceMap] Internal SourceMap Error, source 3");
}

}  // namespace
}  // namespace zenvora::parallel
