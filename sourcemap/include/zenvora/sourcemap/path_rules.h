#pragma once

#include <string>
#include <string_view>

namespace zenvora::sourcemap {

/// The path under which `add_source` stores `source`: a "file://" prefix (any case) is dropped;
/// an absolute path ("/", "\" or a drive like "C:/") is made relative to `project_root`; any
/// other text containing ":" is kept as it is; a relative path loses empty and "." components.
/// Separators become single "/"; ".." is never resolved.
std::string normalize_source_path(std::string_view project_root, std::string_view source);

}  // namespace zenvora::sourcemap
