#include "zenvora/sourcemap/vlq_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "base64_vlq_digits.h"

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

/// Line `line` of `map`, created if needed, with room for `expected_size` entries if it is new.
[[gnu::noinline]] MappingLine& line_for_storing(SourceMap& map, uint32_t line,
                                                std::size_t expected_size) {
  MappingLine& found = map.line_at(line);
  // Growing every line's list by doubling costs several allocations per line; neighbouring
  // lines of one file tend to hold similar numbers of segments, so the previous line's count is
  // a good first size.
  if (found.entries.empty()) found.entries.reserve(expected_size);
  return found;
}

/// Reads the segments of one mappings text into a map, keeping the running values of the format.
class MappingsTextReader {
 public:
  MappingsTextReader(SourceMap& map, std::string_view text,
                     const std::vector<uint32_t>& source_table,
                     const std::vector<uint32_t>& name_table, int64_t line_offset,
                     int64_t column_offset)
      : map_(map),
        cursor_(text.data()),
        end_(text.data() + text.size()),
        source_table_(source_table),
        name_table_(name_table),
        line_(static_cast<uint64_t>(line_offset)),
        line_is_negative_(line_offset < 0),
        column_offset_(column_offset),
        column_(column_offset) {}

  /// Reads the whole text; the first fault ends the reading.
  Status read() {
    while (cursor_ != end_) {
      const char next = *cursor_;
      if (next == ',') {
        ++cursor_;
      } else if (next == ';') {
        ++cursor_;
        start_next_line();
      } else if (!read_segment()) {
        return SourceMapError{error_, std::nullopt};
      }
    }
    return {};
  }

 private:
  bool fail(SourceMapErrorKind kind) noexcept {
    error_ = kind;
    return false;
  }

  bool at_segment_end() const noexcept {
    return cursor_ == end_ || *cursor_ == ',' || *cursor_ == ';';
  }

  void start_next_line() noexcept {
    // The line is kept as its two's complement bits plus a sign flag so that any line offset,
    // however close to the 64-bit limits, counts up exactly: a negative line turns non-negative
    // exactly when its bits wrap to zero.
    ++line_;
    if (line_is_negative_ && line_ == 0) line_is_negative_ = false;
    column_ = column_offset_;
    if (current_line_ != nullptr) previous_line_size_ = current_line_->entries.size();
    current_line_ = nullptr;
  }

  /// Reads the segment at the cursor field by field, checking every byte.
  bool read_segment() {
    int64_t delta = 0;
    if (!read_vlq(delta) || !update(column_, delta)) return false;
    if (at_segment_end()) {
      store(Mapping::generated_only(static_cast<uint32_t>(column_)));
      return true;
    }
    // Fields 2 to 4 come as one run: a separator where field 3 or 4 is due is no digit.
    if (!read_vlq(delta) || !update(source_, delta)) return false;
    if (!read_vlq(delta) || !update(original_line_, delta)) return false;
    if (!read_vlq(delta) || !update(original_column_, delta)) return false;
    if (static_cast<uint64_t>(source_) >= source_table_.size()) {
      return fail(SourceMapErrorKind::SourceIndexOutOfRange);
    }
    OriginalLocation original{static_cast<uint32_t>(original_line_),
                              static_cast<uint32_t>(original_column_),
                              source_table_[static_cast<std::size_t>(source_)], std::nullopt};
    if (!at_segment_end()) {
      if (!read_vlq(delta) || !update(name_, delta)) return false;
      if (static_cast<uint64_t>(name_) >= name_table_.size()) {
        return fail(SourceMapErrorKind::NameIndexOutOfRange);
      }
      original.name = name_table_[static_cast<std::size_t>(name_)];
    }
    store(Mapping::with_original(static_cast<uint32_t>(column_), original));
    return true;
  }

  void store(const Mapping& mapping) {
    if (line_is_negative_) return;
    // Only the first stored segment of a line looks the line up; line_at may move the lines,
    // which is harmless because the pointer is dropped at the next ";".
    if (current_line_ == nullptr) [[unlikely]]
      start_storing_line();
    current_line_->add_mapping(mapping);
  }

  void start_storing_line() {
    current_line_ = &line_for_storing(map_, static_cast<uint32_t>(line_), previous_line_size_);
  }

  /// Adds `delta` to a running value, which must stay within 0 to 4294967295.
  bool update(int64_t& value, int64_t delta) noexcept {
    int64_t sum = 0;
    if (__builtin_add_overflow(value, delta, &sum)) return fail(SourceMapErrorKind::ValueTooLarge);
    if (static_cast<uint64_t>(sum) > static_cast<uint64_t>(kMaxRunningValue)) [[unlikely]] {
      return fail(sum < 0 ? SourceMapErrorKind::NegativeValue : SourceMapErrorKind::ValueTooLarge);
    }
    value = sum;
    return true;
  }

  bool read_vlq(int64_t& number) noexcept {
    // Nearly all fields take one or two digits: decode those without a data-dependent branch,
    // since digit counts vary at random from field to field.
    if (end_ - cursor_ >= 2) [[likely]] {
      const uint8_t first = kBase64DigitValues[static_cast<uint8_t>(cursor_[0])];
      const uint8_t second = kBase64DigitValues[static_cast<uint8_t>(cursor_[1])];
      const unsigned continued = (first >> 5) & 1u;
      // Not a digit (kNotADigit has bit 6), or a second digit that is continued or not a digit.
      if (((first >> 6) | (continued & (second >> 5))) == 0) [[likely]] {
        const uint64_t second_bits = static_cast<uint64_t>(second & kDigitDataMask) << 5;
        number =
            signed_from_vlq((first & kDigitDataMask) | (second_bits & (0 - uint64_t{continued})));
        cursor_ += 1 + continued;
        return true;
      }
    }
    const VlqRead slow = read_vlq_digit_by_digit(cursor_, end_);
    if (!slow.ok) return fail(slow.error);
    cursor_ = slow.next;
    number = slow.value;
    return true;
  }

  SourceMap& map_;
  const char* cursor_;
  const char* const end_;
  const std::vector<uint32_t>& source_table_;
  const std::vector<uint32_t>& name_table_;

  uint64_t line_;
  bool line_is_negative_;
  MappingLine* current_line_ = nullptr;
  std::size_t previous_line_size_ = 1;
  const int64_t column_offset_;
  int64_t column_;
  int64_t source_ = 0;
  int64_t original_line_ = 0;
  int64_t original_column_ = 0;
  int64_t name_ = 0;
  SourceMapErrorKind error_ = SourceMapErrorKind::VlqUnexpectedEnd;
};

}  // namespace

Status add_vlq_map(SourceMap& map, std::string_view mappings, std::vector<std::string_view> sources,
                   std::vector<std::string_view> sources_content,
                   std::vector<std::string_view> names, int64_t line_offset,
                   int64_t column_offset) {
  const std::size_t content_count = std::min(sources_content.size(), sources.size());
  map.sources.reserve(map.sources.size() + sources.size());
  map.names.reserve(map.names.size() + names.size());
  map.sources_content.reserve(map.sources_content.size() + content_count);

  // Input position -> index in the map; several inputs may share one index after normalising.
  std::vector<uint32_t> source_table;
  source_table.reserve(sources.size());
  for (const std::string_view source : sources) source_table.push_back(map.add_source(source));

  std::vector<uint32_t> name_table;
  name_table.reserve(names.size());
  for (const std::string_view name : names) name_table.push_back(map.add_name(name));

  for (std::size_t i = 0; i < content_count; ++i) {
    Status status = map.set_source_content(source_table[i], sources_content[i]);
    if (!status.ok()) return status;
  }

  return MappingsTextReader(map, mappings, source_table, name_table, line_offset, column_offset)
      .read();
}

}  // namespace zenvora::sourcemap
