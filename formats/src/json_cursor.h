#pragma once

#include <cstddef>
#include <string_view>

namespace zenvora::formats {

/// A read position within one JSON text, byte by byte.
class JsonCursor {
 public:
  explicit JsonCursor(std::string_view text) : text_(text) {}

  /// True once every byte has been taken.
  bool at_end() const { return offset_ >= text_.size(); }

  /// The byte at the position; only when not `at_end()`.
  char peek() const { return text_[offset_]; }

  /// The byte offset of the position.
  std::size_t offset() const { return offset_; }

  /// Moves past `count` bytes.
  void advance(std::size_t count = 1) { offset_ += count; }

  /// The bytes from the position to the end of the text.
  std::string_view rest() const { return text_.substr(offset_); }

  /// The bytes from `begin` up to the position.
  std::string_view since(std::size_t begin) const { return text_.substr(begin, offset_ - begin); }

  /// Moves past JSON whitespace: space, tab, line feed and carriage return.
  void skip_whitespace() {
    while (!at_end() && is_whitespace(peek())) ++offset_;
  }

 private:
  static bool is_whitespace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
  }

  std::string_view text_;
  std::size_t offset_ = 0;
};

}  // namespace zenvora::formats
