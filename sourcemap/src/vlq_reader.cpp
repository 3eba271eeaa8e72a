#include "zenvora/sourcemap/vlq_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "mappings_reading.h"
#include "mappings_text_scanner.h"
#include "table_import.h"

namespace zenvora::sourcemap {
namespace scanner {

[[gnu::noinline]] VlqRead read_vlq_digit_by_digit(const char* cursor, const char* end) noexcept {
  uint64_t accumulator = 0;
  unsigned shift = 0;
  for (int digits_read = 0;; ++digits_read) {
    if (cursor == end) return {nullptr, 0, false, SourceMapErrorKind::VlqUnexpectedEnd};
    const uint8_t digit = kBase64DigitValues[static_cast<uint8_t>(*cursor++)];
    if (digit == kNotADigit) return {nullptr, 0, false, SourceMapErrorKind::VlqInvalidBase64};
    if (digits_read == kMaxVlqDigits) return {nullptr, 0, false, SourceMapErrorKind::VlqOverflow};
    // At the thirteenth digit (shift 60) the bits above bit 63 fall away.
    accumulator |= static_cast<uint64_t>(digit & kDigitDataMask) << shift;
    shift += 5;
    if ((digit & kVlqContinuationBit) == 0) break;
  }
  return {cursor, signed_from_vlq(accumulator), true, SourceMapErrorKind::VlqUnexpectedEnd};
}

}  // namespace scanner

namespace reading {
namespace {

using scanner::ReadState;

/// Checks every index against the input's tables and stores each segment in the map as soon as
/// it is read.
class MapSink {
 public:
  MapSink(MappingLines& lines, const ImportedTables& tables, int64_t line)
      : lines_(lines),
        tables_(tables),
        line_(static_cast<uint64_t>(line)),
        line_is_negative_(line < 0) {}

  template <bool kNearEnd>
  [[gnu::always_inline]] bool read_value(ReadState& state, int64_t& value) noexcept {
    return state.read_field<kNearEnd>(value);
  }

  bool check_source(ReadState& state) const noexcept {
    if (static_cast<uint64_t>(state.source) < tables_.sources.size()) return true;
    return state.fail(SourceMapErrorKind::SourceIndexOutOfRange);
  }

  bool check_name(ReadState& state) const noexcept {
    if (static_cast<uint64_t>(state.name) < tables_.names.size()) return true;
    return state.fail(SourceMapErrorKind::NameIndexOutOfRange);
  }

  [[gnu::always_inline]] void store_generated_only(const ReadState& state) {
    store(Mapping::generated_only(static_cast<uint32_t>(state.column)));
  }

  [[gnu::always_inline]] void store_original(const ReadState& state) {
    store(Mapping::with_original(static_cast<uint32_t>(state.column),
                                 original_of(state, std::nullopt)));
  }

  [[gnu::always_inline]] void store_named(const ReadState& state) {
    store(Mapping::with_original(
        static_cast<uint32_t>(state.column),
        original_of(state, tables_.names[static_cast<std::size_t>(state.name)])));
  }

  void start_next_line() noexcept {
    // The line is kept as its two's complement bits plus a sign flag so that any line offset,
    // however close to the 64-bit limits, counts up exactly: a negative line turns non-negative
    // exactly when its bits wrap to zero.
    ++line_;
    if (line_is_negative_ && line_ == 0) line_is_negative_ = false;
    line_started_ = false;
  }

  /// The line the reading is on.
  int64_t line() const noexcept { return static_cast<int64_t>(line_); }

 private:
  OriginalLocation original_of(const ReadState& state, std::optional<uint32_t> name) const {
    return {static_cast<uint32_t>(state.original_line),
            static_cast<uint32_t>(state.original_column),
            tables_.sources[static_cast<std::size_t>(state.source)], name};
  }

  [[gnu::always_inline]] void store(const Mapping& mapping) {
    if (line_is_negative_) return;
    if (!line_started_) [[unlikely]]
      start_line();
    if (appends_to_last_line_) [[likely]] {
      lines_.append_to_last_line(mapping);
    } else {
      lines_.add_mapping(static_cast<uint32_t>(line_), mapping);
    }
  }

  /// Creates the lines up to the segment's, which is usually the last one then.
  [[gnu::noinline]] void start_line() {
    const auto line = static_cast<uint32_t>(line_);
    lines_.add_lines_up_to(line);
    appends_to_last_line_ = line + std::size_t{1} == lines_.size();
    line_started_ = true;
  }

  MappingLines& lines_;
  const ImportedTables& tables_;
  uint64_t line_;
  bool line_is_negative_;
  bool line_started_ = false;
  bool appends_to_last_line_ = false;
};

}  // namespace

// Up to this many bytes of mappings, the lines are counted before they are read.
constexpr std::size_t kCountedLinesBytes = std::size_t{64} << 10;

Result<TextPoint, SourceMapError> read_mappings_up_to(SourceMap& map, std::string_view mappings,
                                                      const ImportedTables& tables,
                                                      const TextPoint& from, std::size_t to,
                                                      int64_t column_offset) {
  ReadState state{mappings.data() + from.offset,
                  mappings.data() + to,
                  from.column,
                  from.source,
                  from.original_line,
                  from.original_column,
                  from.name};
  // A segment takes five bytes or more in most maps and two at the least; room reserved but
  // never written costs address space only, not memory.
  if (from.offset < to) {
    map.mapping_lines.reserve_entries(map.mapping_lines.entry_count() + (to - from.offset) / 4 + 1);
  }
  // A small map read from its first line gets all its lines at once: growing the list line by
  // line asks for memory several times in a call that makes little else.
  if (from.line == 0 && map.mapping_lines.size() == 0 && mappings.size() <= kCountedLinesBytes) {
    map.mapping_lines.reserve_lines(
        static_cast<std::size_t>(std::count(mappings.begin(), mappings.end(), ';')) + 1);
  }
  MapSink sink(map.mapping_lines, tables, from.line);
  if (!scanner::read_lines(state, sink, column_offset)) {
    return SourceMapError{state.error, std::nullopt};
  }
  return TextPoint{to,           sink.line(),         state.column,
                   state.source, state.original_line, state.original_column,
                   state.name};
}

Status read_mappings_from(SourceMap& map, std::string_view mappings, const ImportedTables& tables,
                          const TextPoint& from, int64_t column_offset) {
  ZV_TRY(read_mappings_up_to(map, mappings, tables, from, mappings.size(), column_offset));
  return {};
}

}  // namespace reading

Status add_vlq_map(SourceMap& map, std::string_view mappings, std::vector<std::string_view> sources,
                   std::vector<std::string_view> sources_content,
                   std::vector<std::string_view> names, int64_t line_offset,
                   int64_t column_offset) {
  ZV_ASSIGN_OR_RETURN(const ImportedTables tables,
                      import_tables(map, sources, sources_content, names));
  reading::TextPoint start;
  start.line = line_offset;
  start.column = column_offset;
  return reading::read_mappings_from(map, mappings, tables, start, column_offset);
}

Status add_vlq_mappings(SourceMap& map, std::string_view mappings, std::size_t source_count,
                        std::vector<uint32_t> names) {
  const ImportedTables tables = tables_as_given(source_count, std::move(names));
  return reading::read_mappings_from(map, mappings, tables, reading::TextPoint{}, 0);
}

}  // namespace zenvora::sourcemap
