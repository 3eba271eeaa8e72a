#include "zenvora/sourcemap/json_writer.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "json_escape.h"

namespace zenvora::sourcemap {
namespace {

using json_escape::copy_plain_run;
using json_escape::EscapeSequence;
using json_escape::kEscapeSequences;
using json_escape::kMaxEscapeBytes;

constexpr std::string_view kDocumentStart = R"({"version":3,"mappings":)";
constexpr std::string_view kNamesKey = R"(,"names":)";
constexpr std::string_view kSourcesKey = R"(,"sources":)";
constexpr std::string_view kSourcesContentKey = R"(,"sourcesContent":)";
constexpr std::string_view kDocumentEnd = R"(,"file":null})";

/// Writes JSON into `out` at a raw cursor, with room made ahead for the plain bytes still to
/// come. Every input byte takes at least one output byte, so room is checked only where a byte
/// is escaped, not for every text or run: an array of thousands of short names is sized once.
class CursorWriter {
 public:
  /// A writer at the end of `out`, with room for `plain_bytes` bytes and one escape.
  CursorWriter(std::string& out, std::size_t plain_bytes) : out_(out), plain_left_(plain_bytes) {
    const std::size_t start = out.size();
    out.resize(start + plain_bytes + kMaxEscapeBytes);
    cursor_ = out.data() + start;
  }

  void put(char byte) noexcept {
    *cursor_++ = byte;
    --plain_left_;
  }

  void put(std::string_view bytes) noexcept {
    std::memcpy(cursor_, bytes.data(), bytes.size());
    cursor_ += bytes.size();
    plain_left_ -= bytes.size();
  }

  /// `text` as a JSON string literal, quotes included; its bytes and quotes are counted plain.
  void put_string(std::string_view text) {
    put('"');
    std::size_t position = 0;
    while (true) {
      const std::size_t run_start = position;
      position = copy_plain_run(text, position, cursor_);
      plain_left_ -= position - run_start;
      if (position == text.size()) break;
      make_room_for_escape();
      const EscapeSequence& escape = kEscapeSequences[static_cast<uint8_t>(text[position])];
      std::memcpy(cursor_, escape.text.data(), kMaxEscapeBytes);
      cursor_ += escape.length;
      --plain_left_;
      ++position;
    }
    put('"');
  }

  /// Ends the writing: `out` holds what was written and nothing more.
  void finish() { out_.resize(static_cast<std::size_t>(cursor_ - out_.data())); }

 private:
  // Room for one escape and every plain byte left, as the constructor made it.
  void make_room_for_escape() {
    const auto written = static_cast<std::size_t>(cursor_ - out_.data());
    const std::size_t needed = written + kMaxEscapeBytes + plain_left_;
    if (needed <= out_.size()) return;
    // Grow by a share of what is left, so that the zero-filled room stays in proportion to
    // what remains rather than to everything written before it.
    out_.resize(needed + plain_left_ / 4 + kMaxEscapeBytes * 8);
    cursor_ = out_.data() + written;
  }

  std::string& out_;
  char* cursor_ = nullptr;
  std::size_t plain_left_;
};

constexpr std::string_view kNull = "null";

std::size_t plain_bytes(const std::string& text) noexcept { return text.size() + 2; }

std::size_t plain_bytes(const std::optional<std::string>& text) noexcept {
  return text ? text->size() + 2 : kNull.size();
}

void put_text_or_null(CursorWriter& writer, const std::string& text) { writer.put_string(text); }

void put_text_or_null(CursorWriter& writer, const std::optional<std::string>& text) {
  if (text) {
    writer.put_string(*text);
  } else {
    writer.put(kNull);
  }
}

template <class Text>
void append_array(std::span<const Text> texts, std::string& out) {
  std::size_t plain = 2 + (texts.empty() ? 0 : texts.size() - 1);  // brackets and commas
  for (const Text& text : texts) plain += plain_bytes(text);
  CursorWriter writer(out, plain);
  writer.put('[');
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) writer.put(',');
    put_text_or_null(writer, texts[i]);
  }
  writer.put(']');
  writer.finish();
}

std::size_t array_size_estimate(const std::vector<std::string>& texts) noexcept {
  std::size_t size = 2;                                           // brackets
  for (const std::string& text : texts) size += text.size() + 3;  // quotes and a comma
  return size;
}

/// The document's size without escapes, plus a margin for the escapes that source text
/// typically holds (about one line break per line), so that the buffer is allocated once.
std::size_t document_size_estimate(const EncodedMap& encoded) noexcept {
  const std::size_t plain = kDocumentStart.size() + encoded.mappings.size() + 2 + kNamesKey.size() +
                            array_size_estimate(encoded.names) + kSourcesKey.size() +
                            array_size_estimate(encoded.sources) + kSourcesContentKey.size() +
                            array_size_estimate(encoded.sources_content) + kDocumentEnd.size();
  return plain + plain / 16;
}

}  // namespace

void append_json_string(std::string_view text, std::string& out) {
  CursorWriter writer(out, text.size() + 2);
  writer.put_string(text);
  writer.finish();
}

void append_json_string_array(std::span<const std::string> texts, std::string& out) {
  append_array(texts, out);
}

void append_json_string_array(std::span<const std::optional<std::string>> texts, std::string& out) {
  append_array(texts, out);
}

std::string to_json(const EncodedMap& encoded) {
  std::string document;
  document.reserve(document_size_estimate(encoded));
  document += kDocumentStart;
  append_json_string(encoded.mappings, document);
  document += kNamesKey;
  append_json_string_array(encoded.names, document);
  document += kSourcesKey;
  append_json_string_array(encoded.sources, document);
  document += kSourcesContentKey;
  append_json_string_array(encoded.sources_content, document);
  document += kDocumentEnd;
  return document;
}

}  // namespace zenvora::sourcemap
