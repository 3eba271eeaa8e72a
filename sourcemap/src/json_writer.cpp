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

void append_text_or_null(const std::string& text, std::string& out) {
  append_json_string(text, out);
}

void append_text_or_null(const std::optional<std::string>& text, std::string& out) {
  if (text) {
    append_json_string(*text, out);
  } else {
    out += "null";
  }
}

template <class Text>
void append_array(std::span<const Text> texts, std::string& out) {
  out += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ',';
    append_text_or_null(texts[i], out);
  }
  out += ']';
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
  // Written through a raw cursor into room made ahead: every input byte takes at least one output
  // byte, so room for the rest of the input, one escape and the closing quote is checked once per
  // escape instead of once per appended run.
  const std::size_t start = out.size();
  out.resize(start + text.size() + 2 + kMaxEscapeBytes);
  char* cursor = out.data() + start;
  *cursor++ = '"';
  std::size_t position = 0;
  while (true) {
    position = copy_plain_run(text, position, cursor);
    if (position == text.size()) break;

    const auto written = static_cast<std::size_t>(cursor - out.data());
    const std::size_t needed = written + kMaxEscapeBytes + (text.size() - position) + 1;
    if (needed > out.size()) {
      // Grow by a share of what is left, so that the zero-filled room stays in proportion to
      // this text rather than to everything written before it.
      out.resize(needed + (text.size() - position) / 4 + kMaxEscapeBytes * 8);
      cursor = out.data() + written;
    }
    const EscapeSequence& escape = kEscapeSequences[static_cast<uint8_t>(text[position])];
    std::memcpy(cursor, escape.text.data(), kMaxEscapeBytes);
    cursor += escape.length;
    ++position;
  }
  *cursor++ = '"';
  out.resize(static_cast<std::size_t>(cursor - out.data()));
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
