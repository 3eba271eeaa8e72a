#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "zenvora/sourcemap/encoded_map.h"

namespace zenvora::sourcemap {

/// The document that to_json writes, cut into pieces of about equal size that can be measured
/// and written on different threads at once: the pieces' texts one after another are exactly
/// to_json's document. Holds views of `encoded`, which must outlive the writer unchanged.
class JsonPieceWriter {
 public:
  /// Cuts the document of `encoded` into `pieces` (at least 1) pieces.
  JsonPieceWriter(const EncodedMap& encoded, std::size_t pieces);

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
  std::vector<std::size_t> starts_;  // where each part starts in the unescaped input, and the end
  std::size_t pieces_;
};

}  // namespace zenvora::sourcemap
