/*
 * Checks the text a BindingError shows and how its detail and map index change while the error is
 * passed up. Tables of rows pin the formatting and annotation rules. Small helpers then send a
 * Result through ZV_ASSIGN_OR_RETURN_WITH and ZV_TRY_WITH, to show that annotation happens on the
 * error path alone. Errors are mostly compared as whole values, so a wrong kind or map index fails
 * even where the text would be the same.
 */
#include "zenvora/parallel/binding_error.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace zenvora::parallel {
namespace {

using sourcemap::SourceMapError;
using sourcemap::SourceMapErrorKind;

struct ReasonRow {
  BindingError error;
  std::string_view reason;
};

// An absent detail and an empty one differ: nullopt leaves the fixed text as it is, while "" still
// brings the separator, so that text ends in a comma and a space.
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

// The engine's own kind is dropped: VlqOverflow and SourceIndexOutOfRange both become Internal,
// and only the optional reason survives, as the detail.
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

TEST(BindingErrorReason, InvalidInputIsItsDetailAlone) {
  EXPECT_EQ(BindingError::invalid_input("sources[2] is not a string").reason(),
            "sources[2] is not a string");
  // Without a detail the text is empty, since this kind has no fixed prefix to fall back on.
  EXPECT_EQ((BindingError{std::nullopt, BindingErrorKind::InvalidInput}).reason(), "");
}

// Contexts are added from the inside out, each put before the detail so far: "x" becomes
// "sections[1]: x", then "section map 0: sections[1]: x". With no detail yet, the context stands
// alone without a colon. The map index works the other way: the first one set stays, so 3 is kept
// when 1 follows.
TEST(BindingErrorContext, PrefixesTheDetailAndKeepsTheInnermostMapIndex) {
  struct Row {
    BindingError error;
    BindingError expected;
  };
  const Row rows[] = {
      {BindingError::invalid_input("x").with_context("sections[1]").with_context("section map 0"),
       {"section map 0: sections[1]: x", BindingErrorKind::InvalidInput}},
      {BindingError{}.with_context("c"), {"c", BindingErrorKind::Internal}},
      {BindingError::invalid_input("x").with_map_index(3).with_map_index(1),
       {"x", BindingErrorKind::InvalidInput, 3}},
      // Memory running out is never any one map's fault, and its text stays fixed.
      {BindingError::out_of_memory().with_context("c").with_map_index(2),
       BindingError::out_of_memory()},
  };
  for (const Row& row : rows) EXPECT_EQ(row.error, row.expected) << row.expected.reason();
}

Result<int, BindingError> failing(BindingError error) { return error; }
Result<int, BindingError> succeeding() { return 5; }

// Counts in `annotated` how often the macro calls the annotator. On success the value is doubled,
// so 5 gives 10; on failure the function returns before that line, with map index 4 on the error.
Result<int, BindingError> assign_with(Result<int, BindingError> outcome, int& annotated) {
  ZV_ASSIGN_OR_RETURN_WITH(const int value, std::move(outcome), [&](BindingError error) {
    ++annotated;
    return at_map(4)(std::move(error));
  });
  return value * 2;
}

// The value of a successful outcome is discarded, which lets a Result<int> be checked inside a
// function that returns Result<void>.
Result<void, BindingError> try_with(Result<int, BindingError> outcome) {
  ZV_TRY_WITH(std::move(outcome), in_context("sections[0]"));
  return {};
}

TEST(BindingErrorMacros, AnnotateOnlyTheErrorPassedUp) {
  int annotated = 0;
  const auto value = assign_with(succeeding(), annotated);
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value.value(), 10);
  EXPECT_EQ(annotated, 0);

  const auto failed = assign_with(failing(BindingError::invalid_input("x")), annotated);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), (BindingError{"x", BindingErrorKind::InvalidInput, 4}));
  EXPECT_EQ(annotated, 1);

  EXPECT_TRUE(try_with(succeeding()).ok());
  const auto tried = try_with(failing(BindingError::invalid_input("x")));
  ASSERT_FALSE(tried.ok());
  EXPECT_EQ(tried.error().reason(), "sections[0]: x");
}

}  // namespace
}  // namespace zenvora::parallel
