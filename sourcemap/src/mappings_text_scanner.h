#pragma once

// The grammar of a VLQ mappings text, shared by the sequential reader and the piece decoder:
// reading fields with their range checks, segments and the separators between them. What a
// segment turns into is left to a sink, so that both readers run the same hot loop.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "base64_vlq_digits.h"
#include "zenvora/sourcemap/error.h"

namespace zenvora::sourcemap::scanner {

inline constexpr int64_t kMaxRunningValue = std::numeric_limits<uint32_t>::max();
inline constexpr int kMaxVlqDigits = 13;
inline constexpr uint8_t kDigitDataMask = 31;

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
inline constexpr ShortField kLongOrFault = std::numeric_limits<int16_t>::min();

/// The short field that starts with each pair of bytes, indexed by first byte | second << 8.
/// It takes 128 KiB, but the pairs of base64 digits and separators lie in a few kilobytes of
/// it, and decoding a field is then one load instead of a dozen operations. Only the pairs that
/// start a short field are visited, so that compile-time evaluation stays within clang's default
/// step limit.
inline constexpr std::array<ShortField, 65536> kShortFields = [] {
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

/// Reads one VLQ number from `cursor` on, checking every byte: the path for long numbers and
/// faults, kept out of line so that the common path stays small.
VlqRead read_vlq_digit_by_digit(const char* cursor, const char* end) noexcept;

// A segment reads at most five numbers of at most fourteen bytes each (a fourteenth digit is a
// fault) and peeks at one byte after each of two of them; with this many bytes left, no read of
// the segment can reach the end of the text.
inline constexpr std::ptrdiff_t kFarFromEnd = 5 * (kMaxVlqDigits + 1) + 2;

/// How a field's running value is checked. Absolute: it must stay within 0 to 4294967295.
/// Relative: it counts from an unknown start within that range, so only a value whose distance
/// from the start exceeds the range is certainly a fault; the rest is checked once the start is
/// known.
enum class Check { kAbsolute, kRelative };

/// Where the text continues, the running values of the format and the first fault met. The
/// reading loop keeps it in a local and hands it only to inlined helpers, so that it can live
/// in registers.
struct ReadState {
  const char* cursor;
  const char* end;
  int64_t column;
  int64_t source = 0;
  int64_t original_line = 0;
  int64_t original_column = 0;
  int64_t name = 0;
  SourceMapErrorKind error = SourceMapErrorKind::VlqUnexpectedEnd;

  /// The running values on their own.
  struct Values {
    int64_t column = 0;
    int64_t source = 0;
    int64_t original_line = 0;
    int64_t original_column = 0;
    int64_t name = 0;
  };

  Values values() const noexcept { return {column, source, original_line, original_column, name}; }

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

  /// Whether `sum` is a fault of a running value checked as `kCheck`, with the fault's kind.
  template <Check kCheck>
  static bool out_of_range(int64_t sum) noexcept {
    if constexpr (kCheck == Check::kAbsolute) {
      return static_cast<uint64_t>(sum) > static_cast<uint64_t>(kMaxRunningValue);
    } else {
      // In unsigned arithmetic, where a sum near the 64-bit limits wraps instead of overflowing.
      return static_cast<uint64_t>(sum) + static_cast<uint64_t>(kMaxRunningValue) >
             static_cast<uint64_t>(2 * kMaxRunningValue);
    }
  }

  bool range_fault(int64_t sum) noexcept {
    return fail(sum < 0 ? SourceMapErrorKind::NegativeValue : SourceMapErrorKind::ValueTooLarge);
  }

  /// Adds `delta` to a running value, which must stay within the range of `kCheck`.
  template <Check kCheck>
  bool add_checked(int64_t& value, int64_t delta) noexcept {
    int64_t sum = 0;
    if (__builtin_add_overflow(value, delta, &sum)) return fail(SourceMapErrorKind::ValueTooLarge);
    if (out_of_range<kCheck>(sum)) return range_fault(sum);
    value = sum;
    return true;
  }

  /// Reads one VLQ field at the cursor and adds it to the running `value`; `kNearEnd` false
  /// promises that two bytes are left.
  template <bool kNearEnd, Check kCheck = Check::kAbsolute>
  [[gnu::always_inline]] bool read_field(int64_t& value) noexcept {
    // Nearly all fields take one or two digits: decode those from their two bytes with one
    // table load and no data-dependent branch, since digit counts vary at random.
    if (!kNearEnd || end - cursor >= 2) [[likely]] {
      const auto pair = static_cast<std::size_t>(static_cast<uint8_t>(cursor[0]) |
                                                 static_cast<uint8_t>(cursor[1]) << 8);
      const ShortField field = kShortFields[pair];
      if (field != kLongOrFault) [[likely]] {
        cursor += 1 + continues(cursor[0]);
        // A running value lies within -(2^32 - 1) to 2^32 - 1 and a two-digit delta within
        // -511 to 511, so the sum cannot overflow; one unsigned comparison finds both faults.
        const int64_t sum = value + field;
        if (out_of_range<kCheck>(sum)) [[unlikely]]
          return range_fault(sum);
        value = sum;
        return true;
      }
    }
    const VlqRead read = read_vlq_digit_by_digit(cursor, end);
    if (!read.ok) return fail(read.error);
    cursor = read.next;
    return add_checked<kCheck>(value, read.value);
  }
};

/// Reads the segment at the cursor field by field. The sink reads fields 2 to 5 (choosing their
/// check), checks the source and name indices and stores the segment; every call returns false
/// on a fault, recorded in the state.
template <bool kNearEnd, Check kColumnCheck, class Sink>
[[gnu::always_inline]] inline bool read_segment(ReadState& state, Sink& sink) {
  if (!state.read_field<kNearEnd, kColumnCheck>(state.column)) return false;
  if (state.at_segment_end<kNearEnd>()) {
    sink.store_generated_only(state);
    return true;
  }
  // Fields 2 to 4 come as one run: a separator where field 3 or 4 is due is no digit.
  if (!sink.template read_value<kNearEnd>(state, state.source) ||
      !sink.template read_value<kNearEnd>(state, state.original_line) ||
      !sink.template read_value<kNearEnd>(state, state.original_column) ||
      !sink.check_source(state)) {
    return false;
  }
  if (state.at_segment_end<kNearEnd>()) {
    sink.store_original(state);
    return true;
  }
  if (!sink.template read_value<kNearEnd>(state, state.name) || !sink.check_name(state)) {
    return false;
  }
  sink.store_named(state);
  return true;
}

/// Reads the segment at the cursor and those that follow it after single commas, up to the
/// next other separator or until the end of the text is near.
template <Check kColumnCheck, class Sink>
[[gnu::always_inline]] inline bool read_segments(ReadState& state, Sink& sink) {
  while (state.end - state.cursor >= kFarFromEnd) {
    if (!read_segment<false, kColumnCheck>(state, sink)) return false;
    // Far from the end before the segment, so two bytes follow it.
    const char* after = state.cursor;
    if (after[0] != ',' || after[1] == ',' || after[1] == ';') return true;
    state.cursor = after + 1;
  }
  return read_segment<true, kColumnCheck>(state, sink);
}

/// Reads from the cursor to the end of the current line: up to, not over, the next ";" or to the
/// end of the text. Returns false at a fault.
template <Check kColumnCheck, class Sink>
inline bool read_rest_of_line(ReadState& shared, Sink& sink) {
  // A copy of the state in a local, which the compiler can keep in registers, unlike the
  // caller's; it goes back on every way out.
  ReadState state = shared;
  bool ok = true;
  while (state.cursor != state.end) {
    const char next = *state.cursor;
    if (next == ';') break;
    if (next == ',') {
      ++state.cursor;
    } else if (!read_segments<kColumnCheck>(state, sink)) {
      ok = false;
      break;
    }
  }
  shared = state;
  return ok;
}

/// Reads from the cursor to the end of the text; `sink.start_next_line()` is told of every ";",
/// after which the column starts again at `column_offset`. Returns false at a fault.
template <class Sink>
inline bool read_lines(ReadState& shared, Sink& sink, int64_t column_offset) {
  ReadState state = shared;  // in registers, as in read_rest_of_line
  bool ok = true;
  while (state.cursor != state.end) {
    const char next = *state.cursor;
    if (next == ',') {
      ++state.cursor;
    } else if (next == ';') {
      ++state.cursor;
      sink.start_next_line();
      state.column = column_offset;
    } else if (!read_segments<Check::kAbsolute>(state, sink)) {
      ok = false;
      break;
    }
  }
  shared = state;
  return ok;
}

}  // namespace zenvora::sourcemap::scanner
