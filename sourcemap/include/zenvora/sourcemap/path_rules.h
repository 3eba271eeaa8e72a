#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zenvora::sourcemap {

/// The path under which `add_source` stores `source`: a "file://" prefix (any case) is dropped;
/// an absolute path ("/", "\" or a drive like "C:/") is made relative to `project_root`; any
/// other text containing ":" is kept as it is; a relative path loses empty and "." components.
/// Separators become single "/"; ".." is never resolved.
std::string normalize_source_path(std::string_view project_root, std::string_view source);

/// The path that normalize_source_path gives for `source`, whatever the project root, when it is
/// `source` without its leading "file://" (a second such prefix follows it); nothing otherwise.
/// Lets a path that is stored again and again lose one prefix at a time without a copy.
std::optional<std::string_view> normalized_by_dropping_prefix(std::string_view source);

}  // namespace zenvora::sourcemap
