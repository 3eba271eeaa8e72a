#include "zenvora/sourcemap/json_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zenvora::sourcemap {
namespace {

constexpr std::string_view kDocumentStart = R"({"version":3,"mappings":)";
constexpr std::string_view kNamesKey = R"(,"names":)";
constexpr std::string_view kSourcesKey = R"(,"sources":)";
constexpr std::string_view kSourcesContentKey = R"(,"sourcesContent":)";
constexpr std::string_view kDocumentEnd = R"(,"file":null})";
constexpr std::string_view kHexDigits = "0123456789abcdef";

// Bytes that JSON strings must escape: controls, the quotation mark and the backslash.
constexpr bool needs_escape(char character) noexcept {
  const auto byte = static_cast<uint8_t>(character);
  return byte < 0x20 || character == '"' || character == '\\';
}

/// Copies the bytes of `text` from `position` on up to the first byte that must be escaped, or
/// to the end, to `cursor` and returns where it stopped. `cursor` must have room for the whole
/// rest of the text.
std::size_t copy_plain_run(std::string_view text, std::size_t position, char*& cursor) noexcept {
#if defined(__SSE2__)
  // Contents run to megabytes and are mostly plain: 16 bytes are tested and copied at a time.
  // The copy may run past the byte to escape; those bytes are overwritten by what follows.
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i last_control = _mm_set1_epi8(0x1F);
  while (position + 16 <= text.size()) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + position));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cursor), chunk);
    const __m128i is_control = _mm_cmpeq_epi8(_mm_min_epu8(chunk, last_control), chunk);
    const __m128i is_quote_or_backslash =
        _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash));
    const auto hits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(is_control, is_quote_or_backslash)));
    if (hits != 0) {
      const auto plain = static_cast<std::size_t>(__builtin_ctz(hits));
      cursor += plain;
      return position + plain;
    }
    position += 16;
    cursor += 16;
  }
#endif
  while (position < text.size() && !needs_escape(text[position])) *cursor++ = text[position++];
  return position;
}

/// The escape sequence of one byte that JSON requires to be escaped.
struct EscapeSequence {
  std::array<char, 6> text;
  uint8_t length;
};

// Longest escape sequence: \u00xx.
constexpr std::size_t kMaxEscapeBytes = 6;

constexpr std::array<EscapeSequence, 256> kEscapeSequences = [] {
  std::array<EscapeSequence, 256> table{};
  for (std::size_t byte = 0; byte < 0x20; ++byte) {
    table[byte] = {{'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]}, 6};
  }
  auto two = [&table](char escaped, char written) {
    table[static_cast<uint8_t>(escaped)] = {{'\\', written}, 2};
  };
  two('"', '"');
  two('\\', '\\');
  two('\b', 'b');
  two('\t', 't');
  two('\n', 'n');
  two('\f', 'f');
  two('\r', 'r');
  return table;
}();

void append_json_array(const std::vector<std::string>& texts, std::string& out) {
  out += '[';
  bool first = true;
  for (const std::string& text : texts) {
    if (!first) out += ',';
    first = false;
    append_json_string(text, out);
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

std::string to_json(const EncodedMap& encoded) {
  std::string document;
  document.reserve(document_size_estimate(encoded));
  document += kDocumentStart;
  append_json_string(encoded.mappings, document);
  document += kNamesKey;
  append_json_array(encoded.names, document);
  document += kSourcesKey;
  append_json_array(encoded.sources, document);
  document += kSourcesContentKey;
  append_json_array(encoded.sources_content, document);
  document += kDocumentEnd;
  return document;
}

}  // namespace zenvora::sourcemap
