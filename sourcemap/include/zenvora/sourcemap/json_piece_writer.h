#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "zenvora/sourcemap/encoded_map.h"

namespace zenvora::sourcemap {

/// A JSON document cut into pieces of about equal size that can be measured and written on
/// different threads at once: the pieces' texts one after another are exactly the document.
/// Holds views of the texts it is given, which must outlive the writer unchanged.
class JsonPieceWriter {
 public:
  /// The document that to_json writes for `encoded`, cut into `pieces` (at least 1) pieces.
  JsonPieceWriter(const EncodedMap& encoded, std::size_t pieces);

  /// A document given part by part (add_bytes, add_escaped), then cut with cut_into.
  JsonPieceWriter() = default;

  /// Adds `bytes` to the document as they are.
  void add_bytes(std::string_view bytes) { add(bytes, false); }

  /// Adds `text` as the inside of a JSON string: escaped, without its quotes.
  void add_escaped(std::string_view text) { add(text, true); }

  /// The bytes of all the parts before escaping: a measure of the work of writing them.
  std::size_t text_bytes() const noexcept { return starts_.back(); }

  /// Cuts the document into `pieces` (at least 1) pieces.
  void cut_into(std::size_t pieces) noexcept { pieces_ = pieces < 1 ? 1 : pieces; }

  std::size_t piece_count() const noexcept { return pieces_; }

  /// The number of bytes that piece `piece` writes.
  std::size_t measure(std::size_t piece) const noexcept;

  /// Writes piece `piece` to `out`, which has room for exactly measure(piece) bytes.
  void write(std::size_t piece, char* out) const noexcept;

 private:
  /// A run of the document: bytes written as they are, or a text written escaped.
  struct Part {
    std::string_view text;
    bool escaped;
  };

  /// Calls `visit(part, bytes)` for each part of piece `piece` with the bytes of the part that
  /// the piece covers, in document order.
  template <typename Visit>
  void for_each_part(std::size_t piece, Visit&& visit) const;

  void add(std::string_view text, bool escaped);

  std::vector<Part> parts_;
  // Where each part starts in the unescaped input, and the end.
  std::vector<std::size_t> starts_{0};
  std::size_t pieces_ = 1;
};

}  // namespace zenvora::sourcemap
