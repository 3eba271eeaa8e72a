#include "latin1_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "zenvora/parallel/thread_pool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zenvora::binding {
namespace {

#if defined(__SSE2__)
/// The mask of the bytes of the 16 at `bytes` that stop the scan of scan_for_stop.
int stop_mask(const char* bytes, bool stop_at_zero) noexcept {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i zeros = _mm_cmpeq_epi8(block, _mm_setzero_si128());
  return _mm_movemask_epi8(stop_at_zero ? _mm_or_si128(block, zeros) : block);
}
#endif

/// first_stop on the calling thread, 64 bytes a step.
std::size_t scan_for_stop(std::string_view text, bool stop_at_zero) noexcept {
  const char* const data = text.data();
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 64 <= text.size(); i += 64) {
    // A byte's top bit, or all its bits for a zero byte, marks a stop.
    const int stops = stop_mask(data + i, stop_at_zero) | stop_mask(data + i + 16, stop_at_zero) |
                      stop_mask(data + i + 32, stop_at_zero) |
                      stop_mask(data + i + 48, stop_at_zero);
    if (stops != 0) break;
  }
  for (; i + 16 <= text.size(); i += 16) {
    const int stops = stop_mask(data + i, stop_at_zero);
    if (stops != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(stops)));
  }
#endif
  for (; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(data[i]);
    if (code >= 0x80 || (stop_at_zero && code == 0)) return i;
  }
  return text.size();
}

/// The bytes of `text` at or above 0x80, each of which takes two bytes in UTF-8.
std::size_t count_upper_half(std::string_view text) noexcept {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
    // Plain char may be signed, in which case 0xE9 would compare as a negative number and never be
    // counted.
    return static_cast<unsigned char>(byte) >= 0x80;
  }));
}

/// Writes the UTF-8 form of the Latin-1 `text` at `out`.
void widen_latin1(std::string_view text, char* out) noexcept {
  for (const char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    // 0xE9 becomes 0xC3 0xA9: its top two bits (3) go into the first byte, its low six (0x29) into
    // the second.
    if (code < 0x80) {
      *out++ = byte;
    } else {
      *out++ = static_cast<char>(0xC0 | (code >> 6));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
  }
}

// A long text is scanned in pieces of this many bytes on the pool.
constexpr std::size_t kScanPieceBytes = std::size_t{1} << 20;

}  // namespace

std::size_t first_stop(std::string_view text, bool stop_at_zero) {
  const std::size_t pieces = (text.size() + kScanPieceBytes - 1) / kScanPieceBytes;
  if (pieces <= 1) return scan_for_stop(text, stop_at_zero);
  std::vector<std::size_t> stops(pieces);
  parallel::parallel_for_index(pieces, text.size(), [&](std::size_t i) {
    stops[i] = i * kScanPieceBytes +
               scan_for_stop(text.substr(i * kScanPieceBytes, kScanPieceBytes), stop_at_zero);
  });
  for (std::size_t i = 0; i < pieces; ++i) {
    if (stops[i] < std::min(text.size(), (i + 1) * kScanPieceBytes)) return stops[i];
  }
  return text.size();
}

formats::InputText latin1_to_padded_utf8(sourcemap::KeptBlock bytes, std::size_t length,
                                         std::size_t padding, NulCharacter nul) {
  char* const data = bytes.as<char>();
  const bool ends_at_nul = nul == NulCharacter::kEndsText;
  const std::size_t stop = first_stop(std::string_view(data, length), ends_at_nul);
  formats::InputText converted;
  // ASCII up to the end, or up to the U+0000 that ends the text.
  if (stop == length || data[stop] == '\0') {
    length = stop;
    std::fill(data + length, data + length + padding, '\0');
    converted.data = data;
    converted.length = length;
    converted.capacity = length + padding;
    converted.storage = std::move(bytes);
    return converted;
  }
  if (ends_at_nul) {
    const void* first_nul = std::memchr(data + stop, 0, length - stop);
    if (first_nul != nullptr)
      length = static_cast<std::size_t>(static_cast<const char*>(first_nul) - data);
  }
  const std::string_view text(data, length);
  converted.length = length + count_upper_half(text);
  converted.capacity = converted.length + padding;
  converted.storage = sourcemap::KeptBlock(converted.capacity);
  char* const out = converted.storage.as<char>();
  widen_latin1(text, out);
  std::fill(out + converted.length, out + converted.capacity, '\0');
  converted.data = out;
  return converted;
}

}  // namespace zenvora::binding
