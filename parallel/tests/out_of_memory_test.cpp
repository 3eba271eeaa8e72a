/*
 * Checks the two wrappers that deal with memory running out. catch_out_of_memory hands back the
 * work's own Result, or an out-of-memory error in its place when the work throws for lack of
 * memory. on_out_of_memory runs a fallback instead, and lets unrelated exceptions through.
 */
#include "zenvora/parallel/out_of_memory.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "zenvora/sourcemap/result.h"

namespace zenvora::parallel {
namespace {

using TextResult = Result<std::string, BindingError>;

TEST(CatchOutOfMemory, GivesTheWorksResultWhenMemoryLasts) {
  const TextResult done = catch_out_of_memory([]() -> TextResult { return std::string("x"); });
  ASSERT_TRUE(done.ok());
  EXPECT_EQ(done.value(), "x");
  // An error that the work returns, rather than throws, comes back unchanged and is not mistaken
  // for lack of memory.
  const TextResult failed = catch_out_of_memory([]() -> TextResult {
    return BindingError{"d", BindingErrorKind::Internal};
  });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), (BindingError{"d", BindingErrorKind::Internal}));
}

TEST(CatchOutOfMemory, TurnsEveryKindOfRunningOutIntoAnOutOfMemoryError) {
  const auto throws_bad_alloc = []() -> TextResult { throw std::bad_alloc(); };
  const auto throws_bad_array_length = []() -> TextResult { throw std::bad_array_new_length(); };
  const auto reserves_too_much = []() -> TextResult {
    std::vector<std::string> list;
    // Asking for more than max_size() throws std::length_error before anything is allocated. That
    // type does not derive from std::bad_alloc, unlike std::bad_array_new_length, so catching
    // bad_alloc alone would miss this case.
    list.reserve(list.max_size() + 1);
    return std::string("unreachable");
  };
  for (const TextResult& outcome :
       {catch_out_of_memory(throws_bad_alloc), catch_out_of_memory(throws_bad_array_length),
        catch_out_of_memory(reserves_too_much)}) {
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), BindingError::out_of_memory());
  }
}

TEST(OnOutOfMemory, RunsTheFallbackOnlyWhenMemoryRunsOut) {
  int fallbacks = 0;
  on_out_of_memory([] {}, [&] { ++fallbacks; });
  EXPECT_EQ(fallbacks, 0);
  on_out_of_memory([] { throw std::bad_alloc(); }, [&] { ++fallbacks; });
  EXPECT_EQ(fallbacks, 1);
  // Any other failure is not taken for running out of memory.
  EXPECT_THROW(on_out_of_memory([] { throw std::runtime_error("other"); }, [&] { ++fallbacks; }),
               std::runtime_error);
  // Still 1 from the call before: the runtime_error went past the fallback.
  EXPECT_EQ(fallbacks, 1);
}

}  // namespace
}  // namespace zenvora::parallel
