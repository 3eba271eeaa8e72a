/*
 * Lays the JSON document out as a sequence of fixed and caller-supplied texts, then cuts that
 * sequence into pieces by unescaped length. A piece is measured first, which gives the room that
 * writing it needs. The pieces' outputs, joined in order, form the whole document.
 */
#include "zenvora/sourcemap/json_piece_writer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "json_escape.h"

namespace zenvora::sourcemap {
namespace {

// The quotes around the mappings belong to the fixed texts here and in the names key, since
// escaping covers contents only.
constexpr std::string_view kDocumentStart = R"({"version":3,"mappings":")";
constexpr std::string_view kNamesKey = R"(","names":)";
constexpr std::string_view kSourcesKey = R"(,"sources":)";
constexpr std::string_view kSourcesContentKey = R"(,"sourcesContent":)";
constexpr std::string_view kDocumentEnd = R"(,"file":null})";

}  // namespace

JsonPieceWriter::JsonPieceWriter(const EncodedMap& encoded, std::size_t pieces)
    : pieces_(std::max<std::size_t>(pieces, 1)) {
  add(kDocumentStart, false);
  add(encoded.mappings, true);
  const auto add_array = [this](std::string_view key, const std::vector<std::string>& texts) {
    add(key, false);
    if (texts.empty()) {
      // The general path would give [""], an array of one empty string.
      add("[]", false);
      return;
    }
    add(R"([")", false);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i > 0) add(R"(",")", false);
      add(texts[i], true);
    }
    add(R"("])", false);
  };
  add_array(kNamesKey, encoded.names);
  add_array(kSourcesKey, encoded.sources);
  add_array(kSourcesContentKey, encoded.sources_content);
  add(kDocumentEnd, false);
}

void JsonPieceWriter::add(std::string_view text, bool escaped) {
  // Skipping empty texts keeps the starts strictly increasing, so one part holds any given offset.
  if (text.empty()) return;
  parts_.push_back(Part{text, escaped});
  starts_.push_back(starts_.back() + text.size());
}

template <typename Visit>
void JsonPieceWriter::for_each_part(std::size_t piece, Visit&& visit) const {
  const std::size_t total = starts_.back();
  // Neighbouring pieces share their cut: 10 bytes in 3 pieces give 0-3, 3-6 and 6-10. Cuts may
  // fall inside a text, as bytes are escaped singly.
  const std::size_t begin = total * piece / pieces_;
  const std::size_t end = total * (piece + 1) / pieces_;
  if (begin == end) return;
  // The last part that starts at or before `begin`.
  auto part = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end() - 1, begin) -
                                       starts_.begin() - 1);
  for (; part < parts_.size() && starts_[part] < end; ++part) {
    const std::size_t from = std::max(begin, starts_[part]) - starts_[part];
    const std::size_t to = std::min(end, starts_[part + 1]) - starts_[part];
    visit(parts_[part], parts_[part].text.substr(from, to - from));
  }
}

std::size_t JsonPieceWriter::measure(std::size_t piece) const noexcept {
  std::size_t size = 0;
  for_each_part(piece, [&size](const Part& part, std::string_view bytes) {
    size += part.escaped ? json_escape::escaped_size(bytes) : bytes.size();
  });
  return size;
}

void JsonPieceWriter::write(std::size_t piece, char* out) const noexcept {
  for_each_part(piece, [&out](const Part& part, std::string_view bytes) {
    if (part.escaped) {
      // Stays within the measured size, so it cannot overwrite the start of a following piece
      // already written.
      out = json_escape::escape_into(bytes, out);
    } else {
      std::memcpy(out, bytes.data(), bytes.size());
      out += bytes.size();
    }
  });
}

}  // namespace zenvora::sourcemap
