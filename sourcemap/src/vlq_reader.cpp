#include "zenvora/sourcemap/vlq_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "base64_vlq_digits.h"
#include "table_import.h"

namespace zenvora::sourcemap {
namespace {

constexpr int64_t kMaxRunningValue = std::numeric_limits<uint32_t>::max();
constexpr int kMaxVlqDigits = 13;
constexpr uint8_t kDigitDataMask = 31;

/// The signed number held by a VLQ accumulator: the lowest bit is the sign, the rest the magnitude.
constexpr int64_t signed_from_vlq(uint64_t accumulator) noexcept {
  const uint64_t negative = accumulator & 1;
  // Negates the magnitude when the sign bit is set, without a branch.
  return static_cast<int64_t>(((accumulator >> 1) ^ (0 - negative)) + negative);
}

/// The number of a field of one or two digits, decoded from its first two bytes, or
/// kLongOrFault when the bytes start no such field (a byte that is no digit, or a number of
/// three digits or more), which the careful path then reads.
using ShortField = int16_t;
constexpr ShortField kLongOrFault = std::numeric_limits<int16_t>::min();

/// The short field that starts with each pair of bytes, indexed by first byte | second << 8.
/// It takes 128 KiB, but the pairs of base64 digits and separators lie in a few kilobytes of
/// it, and decoding a field is then one load instead of a dozen operations. Only the pairs that
/// start a short field are visited, so that compile-time evaluation stays within clang's default
/// step limit.
constexpr std::array<ShortField, 65536> kShortFields = [] {
  std::array<ShortField, 65536> table{};
  table.fill(kLongOrFault);
  for (uint64_t first = 0; first < kBase64DigitChars.size(); ++first) {
    const auto first_byte =
        static_cast<std::size_t>(static_cast<uint8_t>(kBase64DigitChars[first]));
    if ((first & kVlqContinuationBit) == 0) {
      // A digit without the continuation bit is the whole field, whatever byte follows.
      const auto number = static_cast<ShortField>(signed_from_vlq(first));
      for (std::size_t second_byte = 0; second_byte < 256; ++second_byte) {
        table[first_byte | second_byte << 8] = number;
      }
      continue;
    }
    for (uint64_t second = 0; second < kVlqContinuationBit; ++second) {
      const auto second_byte =
          static_cast<std::size_t>(static_cast<uint8_t>(kBase64DigitChars[second]));
      const uint64_t accumulator = (first & kDigitDataMask) | second << 5;
      table[first_byte | second_byte << 8] = static_cast<ShortField>(signed_from_vlq(accumulator));
    }
  }
  return table;
}();

/// Whether `digit`, known to be a base64 digit, has the continuation bit: all but "A" to "Z" and
/// "a" to "f" have it. Computed rather than looked up because the next field's position waits
/// on it, and two operations are quicker than a load.
constexpr unsigned continues(char digit) noexcept {
  return static_cast<uint8_t>(static_cast<uint8_t>(digit) - uint8_t{'A'}) > uint8_t{'f' - 'A'};
}

/// One VLQ number read from a text: where the text continues and the number, or the fault.
struct VlqRead {
  const char* next;
  int64_t value;
  bool ok;
  SourceMapErrorKind error;
};

VlqRead vlq_fault(SourceMapErrorKind kind) noexcept { return {nullptr, 0, false, kind}; }

/// Reads one VLQ number from `cursor` on, checking every byte: the path for long numbers and
/// faults, kept out of line so that the common path stays small.
[[gnu::noinline]] VlqRead read_vlq_digit_by_digit(const char* cursor, const char* end) noexcept {
  uint64_t accumulator = 0;
  unsigned shift = 0;
  for (int digits_read = 0;; ++digits_read) {
    if (cursor == end) return vlq_fault(SourceMapErrorKind::VlqUnexpectedEnd);
    const uint8_t digit = kBase64DigitValues[static_cast<uint8_t>(*cursor++)];
    if (digit == kNotADigit) return vlq_fault(SourceMapErrorKind::VlqInvalidBase64);
    if (digits_read == kMaxVlqDigits) return vlq_fault(SourceMapErrorKind::VlqOverflow);
    // At the thirteenth digit (shift 60) the bits above bit 63 fall away.
    accumulator |= static_cast<uint64_t>(digit & kDigitDataMask) << shift;
    shift += 5;
    if ((digit & kVlqContinuationBit) == 0) break;
  }
  return {cursor, signed_from_vlq(accumulator), true, SourceMapErrorKind::VlqUnexpectedEnd};
}

/// Bytes from `cursor` to the end of its line: the next ";" or the end of the text.
std::size_t bytes_left_on_line(const char* cursor, const char* end) noexcept {
  const auto rest = static_cast<std::size_t>(end - cursor);
  const void* semicolon = std::memchr(cursor, ';', rest);
  return semicolon != nullptr
             ? static_cast<std::size_t>(static_cast<const char*>(semicolon) - cursor)
             : rest;
}

// A segment reads at most five numbers of at most fourteen bytes each (a fourteenth digit is a
// fault) and peeks at one byte after each of two of them; with this many bytes left, no read of
// the segment can reach the end of the text.
constexpr std::ptrdiff_t kFarFromEnd = 5 * (kMaxVlqDigits + 1) + 2;

/// Where the text continues, the running values of the format and the first fault met. The
/// reading loop keeps it in a local and hands it only to inlined helpers, so that it can live
/// in registers.
struct ReadState {
  const char* cursor;
  const char* const end;
  int64_t column;
  int64_t source = 0;
  int64_t original_line = 0;
  int64_t original_column = 0;
  int64_t name = 0;
  SourceMapErrorKind error = SourceMapErrorKind::VlqUnexpectedEnd;

  bool fail(SourceMapErrorKind kind) noexcept {
    error = kind;
    return false;
  }

  /// Whether the segment ends here; `kNearEnd` false promises that the text goes on.
  template <bool kNearEnd>
  bool at_segment_end() const noexcept {
    if (kNearEnd && cursor == end) return true;
    return *cursor == ',' || *cursor == ';';
  }

  /// Adds `delta` to a running value, which must stay within 0 to 4294967295.
  bool add_checked(int64_t& value, int64_t delta) noexcept {
    int64_t sum = 0;
    if (__builtin_add_overflow(value, delta, &sum)) return fail(SourceMapErrorKind::ValueTooLarge);
    if (static_cast<uint64_t>(sum) > static_cast<uint64_t>(kMaxRunningValue)) {
      return fail(sum < 0 ? SourceMapErrorKind::NegativeValue : SourceMapErrorKind::ValueTooLarge);
    }
    value = sum;
    return true;
  }

  /// Reads one VLQ field at the cursor and adds it to the running `value`; `kNearEnd` false
  /// promises that two bytes are left.
  template <bool kNearEnd>
  [[gnu::always_inline]] bool read_field(int64_t& value) noexcept {
    // Nearly all fields take one or two digits: decode those from their two bytes with one
    // table load and no data-dependent branch, since digit counts vary at random.
    if (!kNearEnd || end - cursor >= 2) [[likely]] {
      const auto pair = static_cast<std::size_t>(static_cast<uint8_t>(cursor[0]) |
                                                 static_cast<uint8_t>(cursor[1]) << 8);
      const ShortField field = kShortFields[pair];
      if (field != kLongOrFault) [[likely]] {
        cursor += 1 + continues(cursor[0]);
        // A running value lies within 0 to 2^32 - 1 and a two-digit delta within -511 to 511,
        // so the sum cannot overflow; one unsigned comparison finds both faults.
        const int64_t sum = value + field;
        if (static_cast<uint64_t>(sum) > static_cast<uint64_t>(kMaxRunningValue)) [[unlikely]] {
          return fail(sum < 0 ? SourceMapErrorKind::NegativeValue
                              : SourceMapErrorKind::ValueTooLarge);
        }
        value = sum;
        return true;
      }
    }
    const VlqRead read = read_vlq_digit_by_digit(cursor, end);
    if (!read.ok) return fail(read.error);
    cursor = read.next;
    return add_checked(value, read.value);
  }
};

/// Reads the segments of one mappings text into a map, keeping the running values of the format.
class MappingsTextReader {
 public:
  MappingsTextReader(SourceMap& map, const std::vector<uint32_t>& source_table,
                     const std::vector<uint32_t>& name_table, int64_t line_offset,
                     int64_t column_offset)
      : map_(map),
        source_table_(source_table),
        name_table_(name_table),
        line_(static_cast<uint64_t>(line_offset)),
        line_is_negative_(line_offset < 0),
        column_offset_(column_offset) {}

  /// Reads the whole text; the first fault ends the reading.
  Status read(std::string_view mappings) {
    text_begin_ = mappings.data();
    ReadState state{mappings.data(), mappings.data() + mappings.size(), column_offset_};
    while (state.cursor != state.end) {
      const char next = *state.cursor;
      if (next == ',') {
        ++state.cursor;
      } else if (next == ';') {
        ++state.cursor;
        start_next_line();
        state.column = column_offset_;
      } else if (!read_segments(state)) {
        return SourceMapError{state.error, std::nullopt};
      }
    }
    return {};
  }

 private:
  void start_next_line() noexcept {
    // The line is kept as its two's complement bits plus a sign flag so that any line offset,
    // however close to the 64-bit limits, counts up exactly: a negative line turns non-negative
    // exactly when its bits wrap to zero.
    ++line_;
    if (line_is_negative_ && line_ == 0) line_is_negative_ = false;
    if (current_line_ != nullptr) stored_segments_ += current_line_->entries.size();
    current_line_ = nullptr;
  }

  /// Reads the segment at the cursor and those that follow it after single commas, up to the
  /// next other separator or until the end of the text is near.
  [[gnu::always_inline]] bool read_segments(ReadState& state) {
    while (state.end - state.cursor >= kFarFromEnd) {
      if (!read_segment<false>(state)) return false;
      // Far from the end before the segment, so two bytes follow it.
      const char* after = state.cursor;
      if (after[0] != ',' || after[1] == ',' || after[1] == ';') return true;
      state.cursor = after + 1;
    }
    return read_segment<true>(state);
  }

  /// Reads the segment at the cursor field by field, checking every byte.
  template <bool kNearEnd>
  [[gnu::always_inline]] bool read_segment(ReadState& state) {
    if (!state.read_field<kNearEnd>(state.column)) return false;
    if (state.at_segment_end<kNearEnd>()) {
      store(state, Mapping::generated_only(static_cast<uint32_t>(state.column)));
      return true;
    }
    // Fields 2 to 4 come as one run: a separator where field 3 or 4 is due is no digit.
    if (!state.read_field<kNearEnd>(state.source) ||
        !state.read_field<kNearEnd>(state.original_line) ||
        !state.read_field<kNearEnd>(state.original_column)) {
      return false;
    }
    if (static_cast<uint64_t>(state.source) >= source_table_.size()) {
      return state.fail(SourceMapErrorKind::SourceIndexOutOfRange);
    }
    OriginalLocation original{static_cast<uint32_t>(state.original_line),
                              static_cast<uint32_t>(state.original_column),
                              source_table_[static_cast<std::size_t>(state.source)], std::nullopt};
    if (!state.at_segment_end<kNearEnd>()) {
      if (!state.read_field<kNearEnd>(state.name)) return false;
      if (static_cast<uint64_t>(state.name) >= name_table_.size()) {
        return state.fail(SourceMapErrorKind::NameIndexOutOfRange);
      }
      original.name = name_table_[static_cast<std::size_t>(state.name)];
    }
    store(state, Mapping::with_original(static_cast<uint32_t>(state.column), original));
    return true;
  }

  void store(const ReadState& state, const Mapping& mapping) {
    if (line_is_negative_) return;
    // Only the first stored segment of a line looks the line up; line_at may move the lines,
    // which is harmless because the pointer is dropped at the next ";".
    if (current_line_ == nullptr) [[unlikely]]
      start_storing_line(state.cursor, state.end);
    current_line_->add_mapping(mapping);
  }

  /// Looks up the line of the segment just read, which ends before `cursor`, and sizes it.
  [[gnu::noinline]] void start_storing_line(const char* cursor, const char* end) {
    MappingLine& line = map_.line_at(static_cast<uint32_t>(line_));
    // Lines hold from one to thousands of segments, and growing a list by doubling costs several
    // allocations and copies per line. The rest of the line, at the density of segments in the
    // lines stored so far, sizes it once in nearly every case.
    if (line.entries.empty()) line.entries.reserve(expected_segments(cursor, end));
    current_line_ = &line;
  }

  /// Room for the segment just read and those that the rest of its line seems to hold.
  std::size_t expected_segments(const char* cursor, const char* end) const noexcept {
    const std::size_t rest = bytes_left_on_line(cursor, end);
    // Every further segment takes two bytes or more (a comma and a digit, or five digits before
    // a comma-less sixth field), so a line of empty segments cannot claim a large reservation.
    const std::size_t most = 1 + rest / 2;
    const auto read = static_cast<std::size_t>(cursor - text_begin_);
    if (stored_segments_ == 0) return std::min(most, 1 + rest / 4);
    const double density = static_cast<double>(stored_segments_) / static_cast<double>(read);
    const auto expected = static_cast<std::size_t>(static_cast<double>(rest) * density * 1.125);
    return std::min(most, 2 + expected);
  }

  SourceMap& map_;
  const std::vector<uint32_t>& source_table_;
  const std::vector<uint32_t>& name_table_;

  uint64_t line_;
  bool line_is_negative_;
  MappingLine* current_line_ = nullptr;
  const int64_t column_offset_;
  const char* text_begin_ = nullptr;
  // Segments stored in the lines before the current one.
  std::size_t stored_segments_ = 0;
};

}  // namespace

Status add_vlq_map(SourceMap& map, std::string_view mappings, std::vector<std::string_view> sources,
                   std::vector<std::string_view> sources_content,
                   std::vector<std::string_view> names, int64_t line_offset,
                   int64_t column_offset) {
  ZV_ASSIGN_OR_RETURN(const ImportedTables tables,
                      import_tables(map, sources, sources_content, names));
  return MappingsTextReader(map, tables.sources, tables.names, line_offset, column_offset)
      .read(mappings);
}

}  // namespace zenvora::sourcemap
