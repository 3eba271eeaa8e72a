/*
 * Feeds a table of root, source and expected text through normalize_source_path and compares the
 * results byte for byte. The rows share no state, so their order is free and a new rule needs just
 * a new row. A mismatch is reported without ending the loop, so one run shows every failing row.
 */
#include "zenvora/sourcemap/path_rules.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zenvora::sourcemap {
namespace {

struct PathCase {
  // When empty, an absolute source just loses its leading separators: "/a/./b//c.js" becomes
  // "a/b/c.js".
  std::string_view project_root;
  std::string_view source;
  std::string_view expected;
};

// Roots are matched by whole segments and by case. "/home/u/project/a.js" shares only "home" and
// "u" with "/home/u/proj", so one ".." replaces "proj". "c:/proj/a.js" shares nothing with
// "C:/proj", so both root segments become "..".
TEST(NormalizeSourcePath, AppliesEveryPathRule) {
  const PathCase cases[] = {
      // Prefix and empty paths.
      {"", "", ""},
      {"", "file:///home/u/a.js", "home/u/a.js"},
      {"", "FILE://src/a.js", "src/a.js"},
      {"", "FiLe://Src/A.js", "Src/A.js"},
      {"", "file://", ""},
      {"", "file:/x.js", "file:/x.js"},
      // Relative paths: separators collapse, "." goes, ".." stays.
      {"", "./src/../a.js", "src/../a.js"},
      {"", "a\\b\\c.js", "a/b/c.js"},
      {"", "./", ""},
      {"", "src//a.js/", "src/a.js"},
      {"", "..\\..\\a.js", "../../a.js"},
      // Absolute paths against the empty root.
      {"", "/a/./b//c.js", "a/b/c.js"},
      {"", "\\\\server\\share\\a.js", "server/share/a.js"},
      {"", "C:\\x\\y.js", "C:/x/y.js"},
      {"", "z:/y.js", "z:/y.js"},
      // Texts with a colon that are not drive paths stay unchanged.
      {"", "webpack:///./src/a.js", "webpack:///./src/a.js"},
      {"", "C:/", "C:/"},
      {"", "1:/x", "1:/x"},
      {"", "C:x/./y.js", "C:x/./y.js"},
      {"", "src/a:b/./c.js", "src/a:b/./c.js"},
      // Absolute paths against a root.
      {"/home/u/proj", "/home/u/proj/src/a.js", "src/a.js"},
      {"/home/u/proj", "/home/u/other/a.js", "../other/a.js"},
      {"/home/u/proj", "/home/u/proj", ""},
      {"/home/u/proj", "/x.js", "../../../x.js"},
      {"/home/u/proj", "/", "../../.."},
      {"/home/u/proj", "lib/./x.js", "lib/x.js"},
      {"/home/u/proj", "file:///home/u/proj/a.js", "a.js"},
      {"/home/u/./proj/", "\\home\\u\\proj\\a.js", "a.js"},
      {"/home/u/proj", "/home/u/project/a.js", "../project/a.js"},
      {"/home/u/proj", "/home/u/proj/../a.js", "../a.js"},
      {"C:/proj", "c:/proj/a.js", "../../c:/proj/a.js"},
      {"C:\\proj", "C:/proj/src\\a.js", "src/a.js"},
      {"C:/proj", "webpack:///a.js", "webpack:///a.js"},
  };
  for (const PathCase& row : cases) {
    // Rows have no names, so the two inputs identify the failing one.
    EXPECT_EQ(normalize_source_path(row.project_root, row.source), row.expected)
        << "root \"" << row.project_root << "\", source \"" << row.source << "\"";
  }
}

}  // namespace
}  // namespace zenvora::sourcemap
