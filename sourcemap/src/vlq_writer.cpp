#include "zenvora/sourcemap/vlq_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "base64_vlq_digits.h"

namespace zenvora::sourcemap {
namespace {

// A difference of two 32-bit values takes at most 7 digits; a segment has at most 5 fields and
// one leading ","; the three-digit writer may store two spare bytes past the last digit.
constexpr std::size_t kMaxSegmentBytes = 5 * 7 + 1 + 2;
constexpr uint64_t kDataMask = 31;
constexpr uint64_t kOneDigitLimit = 1u << 5;
constexpr uint64_t kTwoDigitLimit = 1u << 10;
constexpr uint64_t kThreeDigitLimit = 1u << 15;
// Typical segments take 5 to 8 bytes; sizing for 8 avoids regrowing in nearly every map.
constexpr std::size_t kExpectedSegmentBytes = 8;

/// The one or two digits of a small field value, stored whole so that a value is one table load.
struct ShortVlq {
  char first;
  char second;
  uint8_t length;
};

// Values from -511 to 511 take at most two digits; they are most field values of real maps.
constexpr int64_t kShortVlqOffset = 511;
static_assert(2 * kShortVlqOffset + 1 < kTwoDigitLimit, "every table entry must fit two digits");

constexpr std::array<ShortVlq, 2 * kShortVlqOffset + 1> kShortVlqs = [] {
  std::array<ShortVlq, 2 * kShortVlqOffset + 1> table{};
  for (int64_t value = -kShortVlqOffset; value <= kShortVlqOffset; ++value) {
    const auto coded = static_cast<uint64_t>(value < 0 ? (-value << 1) | 1 : value << 1);
    ShortVlq& digits = table[static_cast<std::size_t>(value + kShortVlqOffset)];
    if (coded < kOneDigitLimit) {
      digits = {kBase64DigitChars[coded], 'A', 1};
    } else {
      digits = {kBase64DigitChars[(coded & kDataMask) | kVlqContinuationBit],
                kBase64DigitChars[coded >> 5], 2};
    }
  }
  return table;
}();

/// Writes characters through a raw cursor into a string sized ahead, so that appending a digit
/// is one store; the string is cut to the written length by `finish`.
class TextCursor {
 public:
  TextCursor(std::string& out, std::size_t expected_bytes) : out_(out) {
    const std::size_t start = out_.size();
    out_.resize(start + expected_bytes);
    cursor_ = out_.data() + start;
    limit_ = out_.data() + out_.size();
  }

  void ensure_room(std::size_t bytes) {
    if (static_cast<std::size_t>(limit_ - cursor_) < bytes) [[unlikely]]
      grow(bytes);
  }

  void put(char character) noexcept { *cursor_++ = character; }

  /// Appends the base64 VLQ digits of `value`; room must have been ensured.
  void put_vlq(int64_t value) noexcept {
    const auto table_index = static_cast<uint64_t>(value + kShortVlqOffset);
    if (table_index < kShortVlqs.size()) [[likely]] {
      const ShortVlq& digits = kShortVlqs[table_index];
      cursor_[0] = digits.first;
      cursor_[1] = digits.second;
      cursor_ += digits.length;
      return;
    }
    // Sign in the lowest bit; the magnitude is taken in unsigned arithmetic to avoid overflow.
    const uint64_t negative = static_cast<uint64_t>(value) >> 63;
    const uint64_t magnitude = (static_cast<uint64_t>(value) ^ (0 - negative)) + negative;
    const uint64_t coded = (magnitude << 1) | negative;
    if (coded < kThreeDigitLimit) [[likely]] {
      put_up_to_three_digits(coded);
    } else {
      put_digit_by_digit(coded);
    }
  }

  // Digit counts vary at random from field to field, so up to three digits are written without a
  // branch: all three bytes are stored and the cursor moves by the number that count. Room for a
  // whole segment has been ensured, so the spare bytes stay inside the buffer.
  void put_up_to_three_digits(uint64_t coded) noexcept {
    const uint64_t has_second = coded >= kOneDigitLimit;
    const uint64_t has_third = coded >= kTwoDigitLimit;
    cursor_[0] = kBase64DigitChars[(coded & kDataMask) | (has_second << 5)];
    cursor_[1] = kBase64DigitChars[((coded >> 5) & kDataMask) | (has_third << 5)];
    cursor_[2] = kBase64DigitChars[coded >> 10];
    cursor_ += 1 + has_second + has_third;
  }

  void put_digit_by_digit(uint64_t coded) noexcept {
    while (coded >= kOneDigitLimit) {
      *cursor_++ = kBase64DigitChars[(coded & kDataMask) | kVlqContinuationBit];
      coded >>= 5;
    }
    *cursor_++ = kBase64DigitChars[coded];
  }

  void finish() { out_.resize(static_cast<std::size_t>(cursor_ - out_.data())); }

 private:
  void grow(std::size_t bytes) {
    const auto used = static_cast<std::size_t>(cursor_ - out_.data());
    out_.resize(std::max(out_.size() * 2, used + bytes));
    cursor_ = out_.data() + used;
    limit_ = out_.data() + out_.size();
  }

  std::string& out_;
  char* cursor_ = nullptr;
  char* limit_ = nullptr;
};

std::size_t count_entries(const SourceMap& map) noexcept {
  std::size_t count = 0;
  for (const MappingLine& line : map.mapping_lines) count += line.entries.size();
  return count;
}

}  // namespace

void append_vlq_mappings(SourceMap& map, std::string& out) {
  TextCursor text(out, count_entries(map) * kExpectedSegmentBytes + map.mapping_lines.size());

  // Differences are taken in 64 bits so that every difference of two 32-bit values is exact.
  int64_t previous_source = 0;
  int64_t previous_original_line = 0;
  int64_t previous_original_column = 0;
  int64_t previous_name = 0;

  bool first_line = true;
  for (MappingLine& line : map.mapping_lines) {
    text.ensure_room(1);
    if (!first_line) text.put(';');
    first_line = false;

    line.ensure_sorted();
    int64_t previous_column = 0;
    bool first_segment = true;
    for (const Mapping& entry : line.entries) {
      text.ensure_room(kMaxSegmentBytes);
      if (!first_segment) text.put(',');
      first_segment = false;

      text.put_vlq(entry.generated_column - previous_column);
      previous_column = entry.generated_column;
      if (!entry.has_original()) continue;

      text.put_vlq(entry.source() - previous_source);
      text.put_vlq(entry.original_line() - previous_original_line);
      text.put_vlq(entry.original_column() - previous_original_column);
      previous_source = entry.source();
      previous_original_line = entry.original_line();
      previous_original_column = entry.original_column();
      if (!entry.has_name()) continue;

      text.put_vlq(entry.name() - previous_name);
      previous_name = entry.name();
    }
  }
  text.finish();
}

EncodedMap write_vlq(SourceMap& map) {
  EncodedMap encoded;
  append_vlq_mappings(map, encoded.mappings);
  encoded.names = map.names;
  encoded.sources = map.sources;
  encoded.sources_content = map.sources_content;
  return encoded;
}

}  // namespace zenvora::sourcemap
