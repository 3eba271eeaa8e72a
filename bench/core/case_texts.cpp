/*
 * Loads each case directory into memory: its count file says how many numbered maps to read, and
 * each text is stored padded beside its unpadded length.
 */
#include "case_texts.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "zenvora/formats/vlq_map.h"

namespace zenvora::bench {

namespace {

std::string read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string map_file_name(std::size_t index) {
  char name[32];
  // Index 3 gives map-03.json; two digits is a minimum, so 100 gives map-100.json.
  std::snprintf(name, sizeof name, "map-%02zu.json", index);
  return name;
}

CaseTexts read_case(const std::filesystem::path& dir) {
  CaseTexts result;
  result.name = dir.filename().string();
  std::size_t count = 0;
  std::istringstream(read_whole_file(dir / "count")) >> count;
  for (std::size_t i = 0; i < count; ++i) {
    std::string text = read_whole_file(dir / map_file_name(i));
    // Measured before the padding goes on, so lengths and total_bytes count file bytes only.
    result.lengths.push_back(text.size());
    result.total_bytes += text.size();
    text.resize(text.size() + formats::kJsonPadding, ' ');
    result.texts.push_back(std::move(text));
  }
  return result;
}

}  // namespace

std::vector<CaseTexts> read_cases(const std::filesystem::path& data_dir) {
  std::vector<CaseTexts> cases;
  std::error_code error;
  // Given an error code, a missing directory yields the end iterator instead of throwing, so the
  // result stays empty.
  for (const auto& entry : std::filesystem::directory_iterator(data_dir, error)) {
    if (entry.is_directory() && std::filesystem::exists(entry.path() / "count"))
      cases.push_back(read_case(entry.path()));
  }
  // Directory iteration order is unspecified.
  std::sort(cases.begin(), cases.end(),
            [](const CaseTexts& a, const CaseTexts& b) { return a.name < b.name; });
  return cases;
}

}  // namespace zenvora::bench
