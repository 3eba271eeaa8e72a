#include "zenvora/sourcemap/vlq_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base64_vlq_digits.h"

namespace zenvora::sourcemap {
namespace {

// A difference of two 32-bit values takes at most 7 digits; a segment has at most 5 fields and
// one trailing ","; the three-digit writer may store two spare bytes past the last digit.
constexpr std::size_t kMaxSegmentBytes = 5 * 7 + 1 + 2;
constexpr uint64_t kDataMask = 31;
constexpr uint64_t kOneDigitLimit = 1u << 5;
constexpr uint64_t kTwoDigitLimit = 1u << 10;
constexpr uint64_t kThreeDigitLimit = 1u << 15;
// Typical segments take 5 to 8 bytes; sizing for 8 avoids regrowing in nearly every map.
constexpr std::size_t kExpectedSegmentBytes = 8;
constexpr std::size_t kSegmentsPerBlock = 256;

// Values from -511 to 511 take at most two digits; they are most field values of real maps.
constexpr int64_t kShortVlqOffset = 511;
static_assert(2 * kShortVlqOffset + 1 < kTwoDigitLimit, "every table entry must fit two digits");

/// The one or two digits of a small field value in the two low bytes (in text order) and their
/// count in the top byte, so that writing a value is one load, one two-byte store and one add.
constexpr std::array<uint32_t, 2 * kShortVlqOffset + 1> kShortVlqs = [] {
  std::array<uint32_t, 2 * kShortVlqOffset + 1> table{};
  for (int64_t value = -kShortVlqOffset; value <= kShortVlqOffset; ++value) {
    const auto coded = static_cast<uint64_t>(value < 0 ? (-value << 1) | 1 : value << 1);
    uint32_t first = 0;
    uint32_t second = 'A';
    uint32_t length = 1;
    if (coded < kOneDigitLimit) {
      first = static_cast<uint8_t>(kBase64DigitChars[coded]);
    } else {
      first = static_cast<uint8_t>(kBase64DigitChars[(coded & kDataMask) | kVlqContinuationBit]);
      second = static_cast<uint8_t>(kBase64DigitChars[coded >> 5]);
      length = 2;
    }
    table[static_cast<std::size_t>(value + kShortVlqOffset)] = first | second << 8 | length << 24;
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
      const uint32_t digits = kShortVlqs[table_index];
      const auto pair = static_cast<uint16_t>(digits);
      // Both bytes land in the text (room is ensured); the cursor then moves by the digit count.
      std::memcpy(cursor_, &pair, sizeof pair);
      cursor_ += digits >> 24;
      return;
    }
    put_long_vlq(value);
  }

  /// Drops the last character written, which the caller knows to be its own separator.
  void drop_last() noexcept { --cursor_; }

  /// Appends a value outside the short table: sign in the lowest bit, then the digits.
  void put_long_vlq(int64_t value) noexcept {
    // The magnitude is taken in unsigned arithmetic to avoid overflow.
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

/// Appends `entries` as segments, each followed by a comma; room must have been ensured.
void put_segments(TextCursor& text, const Mapping* entries, std::size_t count,
                  int64_t& previous_column, VlqRunningValues& previous) noexcept {
  for (const Mapping* entry = entries; entry != entries + count; ++entry) {
    text.put_vlq(entry->generated_column - previous_column);
    previous_column = entry->generated_column;
    if (entry->has_original()) [[likely]] {
      text.put_vlq(entry->source() - previous.source);
      text.put_vlq(entry->original_line() - previous.original_line);
      text.put_vlq(entry->original_column() - previous.original_column);
      previous.source = entry->source();
      previous.original_line = entry->original_line();
      previous.original_column = entry->original_column();
      // A branch, although names come and go at random: writing the field and keeping it by
      // a mask measured slower, as every unnamed segment then pays for the field.
      if (entry->has_name()) {
        text.put_vlq(entry->name() - previous.name);
        previous.name = entry->name();
      }
    }
    text.put(',');
  }
}

/// Appends lines `first` to `last` (exclusive) of `lines`, sorting each, as they stand in the
/// whole text: a ";" before every line but line 0, and the running values from `previous` on.
void put_lines(MappingLines& lines, std::size_t first, std::size_t last, VlqRunningValues previous,
               std::string& out) {
  const std::size_t entry_count = lines.begin_of(last) - lines.begin_of(first);
  TextCursor text(out, entry_count * kExpectedSegmentBytes + (last - first));
  for (std::size_t line = first; line < last; ++line) {
    if (line > 0) {
      text.ensure_room(1);
      text.put(';');
    }
    lines.ensure_sorted(line);
    const std::span<const Mapping> entries = lines.entries(line);
    int64_t previous_column = 0;
    const std::size_t count = entries.size();
    // Room is ensured per block of segments rather than per segment; a block stays small so
    // that a line of millions of segments does not ask for room for all of them at once.
    for (std::size_t done = 0; done < count; done += kSegmentsPerBlock) {
      const std::size_t block = std::min(kSegmentsPerBlock, count - done);
      text.ensure_room(block * kMaxSegmentBytes);
      put_segments(text, entries.data() + done, block, previous_column, previous);
    }
    // Every segment was followed by a comma; the line's last one gives way to what follows.
    if (count != 0) text.drop_last();
  }
  text.finish();
}

}  // namespace

void append_vlq_mappings(SourceMap& map, std::string& out) {
  put_lines(map.mapping_lines, 0, map.mapping_lines.size(), VlqRunningValues{}, out);
}

EncodedMap write_vlq(SourceMap& map) {
  EncodedMap encoded;
  append_vlq_mappings(map, encoded.mappings);
  encoded.names = map.names;
  encoded.sources = map.sources;
  encoded.sources_content = map.sources_content;
  return encoded;
}

VlqPieceWriter::VlqPieceWriter(SourceMap& map, std::size_t pieces) : lines_(map.mapping_lines) {
  const std::size_t line_count = lines_.size();
  const std::size_t wanted = std::max<std::size_t>(1, std::min(pieces, line_count));
  // Cut by entries, not lines, so that pieces cost alike; a line is never cut.
  const std::size_t total = lines_.entry_count() + line_count;
  first_lines_.push_back(0);
  std::size_t line = 0;
  for (std::size_t piece = 1; piece < wanted; ++piece) {
    const std::size_t target = total / wanted * piece;
    while (line < line_count && lines_.begin_of(line) + line < target) ++line;
    if (line > first_lines_.back() && line < line_count) first_lines_.push_back(line);
  }
  first_lines_.push_back(line_count);
  starts_.resize(piece_count());
  leaves_.resize(piece_count());
}

void VlqPieceWriter::prepare(std::size_t piece) {
  const std::size_t first = first_lines_[piece];
  const std::size_t last = first_lines_[piece + 1];
  for (std::size_t line = first; line < last; ++line) lines_.ensure_sorted(line);
  // The last entry with an original location and the last with a name set what the next piece
  // starts from; scanning back finds them after a few entries in nearly every map.
  const std::span<const Mapping> entries = lines_.all_entries().subspan(
      lines_.begin_of(first), lines_.begin_of(last) - lines_.begin_of(first));
  Leaves& leaves = leaves_[piece];
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (!entry->has_original()) continue;
    if (!leaves.has_original) {
      leaves.has_original = true;
      leaves.source = entry->source();
      leaves.original_line = entry->original_line();
      leaves.original_column = entry->original_column();
    }
    if (entry->has_name()) {
      leaves.has_name = true;
      leaves.name = entry->name();
      break;
    }
  }
}

void VlqPieceWriter::plan() {
  VlqRunningValues running;
  for (std::size_t piece = 0; piece < piece_count(); ++piece) {
    starts_[piece] = running;
    const Leaves& leaves = leaves_[piece];
    if (leaves.has_original) {
      running.source = leaves.source;
      running.original_line = leaves.original_line;
      running.original_column = leaves.original_column;
    }
    if (leaves.has_name) running.name = leaves.name;
  }
}

void VlqPieceWriter::write(std::size_t piece, std::string& out) const {
  put_lines(lines_, first_lines_[piece], first_lines_[piece + 1], starts_[piece], out);
}

}  // namespace zenvora::sourcemap
