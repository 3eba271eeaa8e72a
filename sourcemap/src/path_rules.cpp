#include "zenvora/sourcemap/path_rules.h"

#include <cstddef>

namespace zenvora::sourcemap {

namespace {

constexpr std::string_view kFilePrefix = "file://";

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

/// The components of a path, one view at a time: pieces between "/" or "\" separators, without
/// empty pieces and "." pieces. Copies are cheap and independent, so a position can be kept.
class PathComponents {
 public:
  explicit PathComponents(std::string_view path) : rest_(path) {}

  /// Moves to the next component and stores it in `component`; false when none is left.
  bool next(std::string_view& component) {
    while (true) {
      std::size_t start = 0;
      while (start < rest_.size() && is_separator(rest_[start])) ++start;
      if (start == rest_.size()) {
        rest_ = {};
        return false;
      }
      std::size_t end = start;
      while (end < rest_.size() && !is_separator(rest_[end])) ++end;
      component = rest_.substr(start, end - start);
      rest_.remove_prefix(end);
      if (component != ".") return true;
    }
  }

 private:
  std::string_view rest_;
};

std::size_t count_components(PathComponents components) {
  std::size_t count = 0;
  std::string_view component;
  while (components.next(component)) ++count;
  return count;
}

/// `up_levels` ".." components followed by `components`, joined with single "/".
std::string join_components(std::size_t up_levels, PathComponents components) {
  // Measure first so that the stored path is allocated once.
  std::size_t length = up_levels * 2;
  std::size_t count = up_levels;
  PathComponents measuring = components;
  std::string_view component;
  while (measuring.next(component)) {
    length += component.size();
    ++count;
  }
  if (count > 1) length += count - 1;

  std::string path;
  path.reserve(length);
  for (std::size_t i = 0; i < up_levels; ++i) {
    if (!path.empty()) path += '/';
    path += "..";
  }
  while (components.next(component)) {
    if (!path.empty()) path += '/';
    path += component;
  }
  return path;
}

bool has_file_prefix(std::string_view source) {
  if (source.size() < kFilePrefix.size()) return false;
  for (std::size_t i = 0; i < kFilePrefix.size(); ++i) {
    if (ascii_lower(source[i]) != kFilePrefix[i]) return false;
  }
  return true;
}

bool is_absolute(std::string_view path) {
  if (!path.empty() && is_separator(path[0])) return true;
  return path.size() >= 4 && is_ascii_letter(path[0]) && path[1] == ':' && is_separator(path[2]);
}

/// `path` relative to `project_root`: ".." for each root component past the common leading
/// components, then the rest of the path's components.
std::string relative_to_root(std::string_view project_root, std::string_view path) {
  PathComponents root(project_root);
  PathComponents text(path);
  while (true) {
    // Keep the positions before each step: the first differing components belong to the result.
    const PathComponents root_before = root;
    const PathComponents text_before = text;
    std::string_view root_component;
    std::string_view text_component;
    const bool has_root = root.next(root_component);
    const bool has_text = text.next(text_component);
    if (!has_root || !has_text || root_component != text_component) {
      return join_components(count_components(root_before), text_before);
    }
  }
}

}  // namespace

std::optional<std::string_view> normalized_by_dropping_prefix(std::string_view source) {
  // The rest starts with "file:" again: no absolute path, and it contains ":", so it is kept.
  if (has_file_prefix(source) && has_file_prefix(source.substr(kFilePrefix.size()))) {
    return source.substr(kFilePrefix.size());
  }
  return std::nullopt;
}

std::string normalize_source_path(std::string_view project_root, std::string_view source) {
  if (has_file_prefix(source)) source.remove_prefix(kFilePrefix.size());
  if (source.empty()) return {};
  if (is_absolute(source)) return relative_to_root(project_root, source);
  if (source.find(':') != std::string_view::npos) return std::string(source);
  return join_components(0, PathComponents(source));
}

}  // namespace zenvora::sourcemap
