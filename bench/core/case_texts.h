#pragma once

// The JSON texts of one generated benchmark case (bench/js/case_files.js writes them under
// build/bench-data/<case>/), read into buffers that the record reader can parse in place.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace zenvora::bench {

/// One case: its name and its texts (last transformation first), each followed by readable
/// padding so that `from_json_padded` reads it without a copy, as the binding does.
struct CaseTexts {
  std::string name;
  std::vector<std::string> texts;  // size() includes the padding; see lengths
  std::vector<std::size_t> lengths;
  std::size_t total_bytes = 0;
};

/// Every case found under `data_dir`, in name order; a case directory holds a "count" file and
/// map-NN.json files. Returns no case when the directory does not exist.
std::vector<CaseTexts> read_cases(const std::filesystem::path& data_dir);

}  // namespace zenvora::bench
