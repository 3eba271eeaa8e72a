#include "zenvora/sourcemap/json_writer.h"

#include <cstddef>
#include <cstdint>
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

constexpr bool needs_escape(char character) noexcept {
  const auto byte = static_cast<uint8_t>(character);
  return byte < 0x20 || character == '"' || character == '\\';
}

/// Position of the first byte at or after `from` that must be escaped, or the text's size.
std::size_t find_byte_to_escape(std::string_view text, std::size_t from) noexcept {
  std::size_t position = from;
#if defined(__SSE2__)
  // Contents run to megabytes and are mostly plain: test 16 bytes at a time.
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i last_control = _mm_set1_epi8(0x1F);
  for (; position + 16 <= text.size(); position += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + position));
    const __m128i is_control = _mm_cmpeq_epi8(_mm_min_epu8(chunk, last_control), chunk);
    const __m128i is_quote_or_backslash =
        _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash));
    const auto hits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(is_control, is_quote_or_backslash)));
    if (hits != 0) return position + static_cast<std::size_t>(__builtin_ctz(hits));
  }
#endif
  while (position < text.size() && !needs_escape(text[position])) ++position;
  return position;
}

void append_escape(char character, std::string& out) {
  switch (character) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\r':
      out += "\\r";
      break;
    default: {
      const auto byte = static_cast<uint8_t>(character);
      out += "\\u00";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0xF];
    }
  }
}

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
  out += '"';
  std::size_t run_start = 0;
  while (true) {
    const std::size_t escape_at = find_byte_to_escape(text, run_start);
    out.append(text.data() + run_start, escape_at - run_start);
    if (escape_at == text.size()) break;
    append_escape(text[escape_at], out);
    run_start = escape_at + 1;
  }
  out += '"';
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
