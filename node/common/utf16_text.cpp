#include "utf16_text.h"

#include "zenvora/parallel/thread_pool.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zenvora/formats/utf8.h"

namespace zenvora::binding {
namespace {

constexpr char16_t kHighSurrogateFirst = 0xD800;
constexpr char16_t kLowSurrogateFirst = 0xDC00;
constexpr char16_t kSurrogateEnd = 0xE000;  // one past the last low surrogate
constexpr char32_t kReplacementCharacter = 0xFFFD;

constexpr bool is_high_surrogate(char16_t unit) noexcept {
  return unit >= kHighSurrogateFirst && unit < kLowSurrogateFirst;
}

constexpr bool is_low_surrogate(char16_t unit) noexcept {
  return unit >= kLowSurrogateFirst && unit < kSurrogateEnd;
}

#if defined(__SSE2__)
/// True when the eight units at `units` are all ASCII other than U+0000.
bool is_plain_ascii_block(const char16_t* units) noexcept {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
  const __m128i zero = _mm_setzero_si128();
  const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(block, _mm_set1_epi16(-128)), zero);
  const __m128i nul = _mm_cmpeq_epi16(block, zero);
  return _mm_movemask_epi8(_mm_andnot_si128(nul, ascii)) == 0xFFFF;
}

/// Writes eight ASCII units as bytes.
void narrow_ascii_block(const char16_t* units, char* out) noexcept {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(block, block));
}

/// Writes the sixteen bytes at `bytes` as units at `out` and returns true when all are ASCII;
/// otherwise writes nothing and returns false.
bool widen_ascii_block(const char* bytes, char16_t* out) noexcept {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  if (_mm_movemask_epi8(block) != 0) return false;
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(block, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(block, zero));
  return true;
}
#endif

/// Walks `text` as utf16_to_utf8 converts it, writing the bytes at `out` when `kWrite`, and
/// gives their count; counting and writing share this one walk so that they cannot disagree.
template <bool kWrite>
Utf8Measure walk_utf16(std::u16string_view text, char* out, NulCharacter nul) noexcept {
  std::size_t bytes = 0;
  const char16_t* unit = text.data();
  const char16_t* const end = unit + text.size();
  while (unit != end) {
#if defined(__SSE2__)
    // Source maps are mostly ASCII: take eight units at a time while they are.
    while (end - unit >= 8 && is_plain_ascii_block(unit)) {
      if constexpr (kWrite) narrow_ascii_block(unit, out + bytes);
      unit += 8;
      bytes += 8;
    }
    if (unit == end) break;
#endif
    const char16_t first = *unit++;
    if (first == 0 && nul == NulCharacter::kEndsText) return {bytes, true};
    char32_t code_point = first;
    if (is_high_surrogate(first) && unit != end && is_low_surrogate(*unit)) {
      code_point = 0x10000 + ((static_cast<char32_t>(first - kHighSurrogateFirst) << 10) |
                              static_cast<char32_t>(*unit++ - kLowSurrogateFirst));
    } else if (first >= kHighSurrogateFirst && first < kSurrogateEnd) {
      code_point = kReplacementCharacter;
    }
    if constexpr (kWrite) {
      bytes += static_cast<std::size_t>(formats::put_utf8(code_point, out + bytes) - (out + bytes));
    } else {
      bytes += formats::utf8_size(code_point);
    }
  }
  return {bytes, false};
}

}  // namespace

bool is_ascii(std::string_view text) noexcept {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    if (_mm_movemask_epi8(block) != 0) return false;
  }
#endif
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

std::optional<std::size_t> utf8_to_utf16(std::string_view text, char16_t* out) noexcept {
  char16_t* const start = out;
  const auto* byte = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = byte + text.size();
  while (byte != end) {
#if defined(__SSE2__)
    while (end - byte >= 16 && widen_ascii_block(reinterpret_cast<const char*>(byte), out)) {
      byte += 16;
      out += 16;
    }
    if (byte == end) break;
#endif
    if (*byte < 0x80) {
      *out++ = *byte++;
      continue;
    }
    const formats::Utf8Sequence sequence =
        formats::decode_utf8(byte, static_cast<std::size_t>(end - byte));
    if (sequence.length == 0) return std::nullopt;
    byte += sequence.length;
    if (sequence.code_point < 0x10000) {
      *out++ = static_cast<char16_t>(sequence.code_point);
    } else {
      const char32_t offset = sequence.code_point - 0x10000;
      *out++ = static_cast<char16_t>(kHighSurrogateFirst + (offset >> 10));
      *out++ = static_cast<char16_t>(kLowSurrogateFirst + (offset & 0x3FF));
    }
  }
  return static_cast<std::size_t>(out - start);
}

std::size_t utf16_to_utf8(std::u16string_view text, char* out, NulCharacter nul) noexcept {
  return walk_utf16<true>(text, out, nul).bytes;
}

Utf8Measure measure_utf8(std::u16string_view text, NulCharacter nul) noexcept {
  return walk_utf16<false>(text, nullptr, nul);
}

std::vector<std::size_t> conversion_cuts(std::u16string_view text, std::size_t piece_units) {
  std::vector<std::size_t> cuts{0};
  std::size_t cut = piece_units;
  while (cut < text.size()) {
    // A piece must not end on a high surrogate: the unit after it may be its pair.
    while (cut < text.size() && is_high_surrogate(text[cut - 1])) ++cut;
    if (cut >= text.size()) break;
    cuts.push_back(cut);
    cut += piece_units;
  }
  cuts.push_back(text.size());
  return cuts;
}

std::vector<std::size_t> utf8_conversion_cuts(std::string_view text, std::size_t piece_bytes) {
  std::vector<std::size_t> cuts{0};
  std::size_t cut = piece_bytes;
  while (cut < text.size()) {
    // A piece must not start inside a sequence: a continuation byte belongs to the one before.
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
    if (cut >= text.size()) break;
    cuts.push_back(cut);
    cut += piece_bytes;
  }
  cuts.push_back(text.size());
  return cuts;
}

std::size_t utf16_length(std::string_view text) noexcept {
  std::size_t units = 0;
  for (const char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    // Every byte but a continuation byte starts a unit; a four-byte lead starts two.
    units += static_cast<std::size_t>((value & 0xC0) != 0x80) + (value >= 0xF0);
  }
  return units;
}

// Long texts are converted in pieces of this many units on the pool: one text is often most of
// a call's input (a bundle's map with the contents of its sources), and converting it on one
// thread would hold up the read stage.
constexpr std::size_t kPieceUnits = std::size_t{1} << 20;

namespace {

/// A text of `length` bytes in a block of its own followed by `padding` zero bytes, the text's
/// bytes left for the caller to write.
formats::InputText padded_block(std::size_t length, std::size_t padding) {
  formats::InputText text;
  text.length = length;
  text.capacity = length + padding;
  text.storage = sourcemap::KeptBlock(text.capacity);
  text.data = text.storage.as<char>();
  std::fill(text.storage.as<char>() + length, text.storage.as<char>() + text.capacity, '\0');
  return text;
}

}  // namespace

// A text of one piece is converted at once on the calling thread: most texts are small, and the
// lists of pieces cost a small call more than the conversion. A longer one has every piece
// measured, then written at its offset; where a U+0000 ends the text, the pieces after the one
// that holds it are left out.
formats::InputText to_padded_utf8(std::u16string_view units, std::size_t padding,
                                  NulCharacter nul) {
  if (units.size() <= kPieceUnits) {
    formats::InputText text = padded_block(measure_utf8(units, nul).bytes, padding);
    utf16_to_utf8(units, text.storage.as<char>(), nul);
    return text;
  }
  const std::vector<std::size_t> cuts = conversion_cuts(units, kPieceUnits);
  const auto piece = [&](std::size_t i) { return units.substr(cuts[i], cuts[i + 1] - cuts[i]); };
  std::vector<Utf8Measure> measures(cuts.size() - 1);
  parallel::parallel_for_index(measures.size(),
                               [&](std::size_t i) { measures[i] = measure_utf8(piece(i), nul); });
  std::vector<std::size_t> offsets;
  std::size_t length = 0;
  for (const Utf8Measure& measure : measures) {
    offsets.push_back(length);
    length += measure.bytes;
    if (measure.ended_at_nul) break;
  }
  formats::InputText text = padded_block(length, padding);
  char* const bytes = text.storage.as<char>();
  parallel::parallel_for_index(
      offsets.size(), [&](std::size_t i) { utf16_to_utf8(piece(i), bytes + offsets[i], nul); });
  return text;
}

}  // namespace zenvora::binding
