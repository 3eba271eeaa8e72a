#include "zenvora/tree/decoded_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "json_values.h"
#include "zenvora/parallel/piece_stages.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::tree {
namespace {

using parallel::BindingError;
using sourcemap::Mapping;
using sourcemap::OriginalLocation;
using sourcemap::SourceMap;
using VoidResult = Result<void, BindingError>;

std::string_view engine_fault(sourcemap::SourceMapErrorKind kind) {
  using Kind = sourcemap::SourceMapErrorKind;
  switch (kind) {
    case Kind::NegativeValue:
      return "mappings: a running value drops below 0";
    case Kind::ValueTooLarge:
      return "mappings: a running value passes 2^32 - 1";
    case Kind::VlqUnexpectedEnd:
      return "mappings: the text ends inside a segment";
    case Kind::VlqInvalidBase64:
      return "mappings: a character that is no base64 digit or separator";
    case Kind::VlqOverflow:
      return "mappings: a VLQ number longer than 13 digits";
    case Kind::NameIndexOutOfRange:
      return "mappings: a segment names an index past the end of names";
    case Kind::SourceIndexOutOfRange:
      return "mappings: a segment names an index past the end of sources";
  }
  return "mappings: unreadable";
}

/// The part's names; a null or other non-string element reads as the empty text, which traces
/// as no name, as in the JavaScript tools.
std::vector<std::string_view> read_names(simdjson::dom::object map) {
  std::vector<std::string_view> names;
  simdjson::dom::array array;
  if (map["names"].get_array().get(array) != simdjson::SUCCESS) return names;
  names.reserve(array.size());
  for (simdjson::dom::element name : array) {
    std::string_view text;
    if (name.get_string().get(text) != simdjson::SUCCESS) text = {};
    names.push_back(text);
  }
  return names;
}

/// Stands in for the sources while decoding: distinct texts that the path rules keep as they
/// are, so that the map's source indices stay those of the input.
std::vector<std::string> slot_names(std::size_t count) {
  std::vector<std::string> slots;
  slots.reserve(count);
  for (std::size_t i = 0; i < count; ++i) slots.push_back(std::to_string(i));
  return slots;
}

/// Decodes the VLQ `mappings` into the fresh map `into` as mergeMaps reads a map: a long text in
/// pieces on the pool, with the same segments and the same first fault as the sequential reader.
VoidResult decode_vlq(std::string_view mappings, std::size_t source_slots,
                      std::vector<std::string_view> names, SourceMap& into) {
  const std::vector<std::string> slots = slot_names(source_slots);
  parallel::VlqMapView view;
  view.mappings = mappings;
  view.sources.assign(slots.begin(), slots.end());
  view.names = std::move(names);
  sourcemap::Status status = parallel::read_map(into, view);
  if (!status.ok())
    return BindingError::invalid_input(std::string(engine_fault(status.error().kind)));
  return {};
}

/// One field of a decoded segment: an integer from 0 to 2^32 - 1.
bool read_field(simdjson::dom::element value, uint32_t& field) {
  int64_t number = 0;
  if (value.get_int64().get(number) != simdjson::SUCCESS || number < 0 || number > kMaxOffset) {
    return false;
  }
  field = static_cast<uint32_t>(number);
  return true;
}

VoidResult decode_segment(simdjson::dom::array segment, std::size_t source_slots,
                          const std::vector<uint32_t>& name_table, sourcemap::MappingLines& lines,
                          uint32_t line) {
  const std::size_t size = segment.size();
  if (size != 1 && size != 4 && size != 5) {
    return BindingError::invalid_input("mappings: a decoded segment has neither 1, 4 nor 5 fields");
  }
  uint32_t fields[5] = {};
  std::size_t i = 0;
  for (simdjson::dom::element value : segment) {
    if (!read_field(value, fields[i++])) {
      return BindingError::invalid_input(
          "mappings: a decoded segment holds a field that is no integer from 0 to 2^32 - 1");
    }
  }
  if (size == 1) {
    lines.add_mapping(line, Mapping::generated_only(fields[0]));
    return {};
  }
  if (fields[1] >= source_slots)
    return BindingError::invalid_input(
        std::string(engine_fault(sourcemap::SourceMapErrorKind::SourceIndexOutOfRange)));
  OriginalLocation original{fields[2], fields[3], fields[1], std::nullopt};
  if (size == 5) {
    if (fields[4] >= name_table.size())
      return BindingError::invalid_input(
          std::string(engine_fault(sourcemap::SourceMapErrorKind::NameIndexOutOfRange)));
    original.name = name_table[fields[4]];
  }
  lines.add_mapping(line, Mapping::with_original(fields[0], original));
  return {};
}

/// Reads mappings given as arrays of lines of segments, as a map object passed to JavaScript
/// tools may hold them.
VoidResult decode_arrays(simdjson::dom::array lines, std::size_t source_slots,
                         const std::vector<std::string_view>& names, SourceMap& into) {
  std::vector<uint32_t> name_table;
  name_table.reserve(names.size());
  for (std::string_view name : names) name_table.push_back(into.add_name(name));
  uint32_t line_number = 0;
  for (simdjson::dom::element line_value : lines) {
    simdjson::dom::array segments;
    if (line_value.get_array().get(segments) != simdjson::SUCCESS) {
      return BindingError::invalid_input("mappings: a decoded line is not an array");
    }
    for (simdjson::dom::element segment_value : segments) {
      simdjson::dom::array segment;
      if (segment_value.get_array().get(segment) != simdjson::SUCCESS) {
        return BindingError::invalid_input("mappings: a decoded segment is not an array");
      }
      VoidResult read =
          decode_segment(segment, source_slots, name_table, into.mapping_lines, line_number);
      if (!read) return read;
    }
    ++line_number;
  }
  return {};
}

VoidResult decode_part_mappings(const MapPart& part, std::size_t source_slots, SourceMap& into) {
  std::vector<std::string_view> names = read_names(part.map);
  std::string_view text;
  if (part.map["mappings"].get_string().get(text) == simdjson::SUCCESS) {
    return decode_vlq(text, source_slots, std::move(names), into);
  }
  simdjson::dom::array lines;
  if (part.map["mappings"].get_array().get(lines) != simdjson::SUCCESS) {
    return BindingError::invalid_input("no mappings string or array");
  }
  return decode_arrays(lines, source_slots, names, into);
}

/// A segment of a flattened index map with its generated line.
struct PlacedSegment {
  uint32_t line;
  Mapping mapping;
};

/// Stores `placed` in `into` by line, arrival order kept within a line, the lines where `runs`
/// places them. Sections usually come in line order; offsets that go back are sorted first.
void store_placed(std::vector<PlacedSegment>& placed, SourceMap& into, LineRuns& runs) {
  const auto by_line = [](const PlacedSegment& a, const PlacedSegment& b) {
    return a.line < b.line;
  };
  if (!std::is_sorted(placed.begin(), placed.end(), by_line)) {
    std::stable_sort(placed.begin(), placed.end(), by_line);
  }
  into.mapping_lines.reserve_entries(placed.size());
  for (const PlacedSegment& segment : placed) {
    const std::size_t stored = runs.place(segment.line, into.mapping_lines.size());
    into.mapping_lines.add_mapping(static_cast<uint32_t>(stored), segment.mapping);
  }
}

/// Appends a section's decoded map to the flattened one: lines shifted by the section's offset,
/// the first line also by its column, and every segment from the stop position on dropped. The
/// segments are collected with their lines in `placed`, to be stored once all are known.
VoidResult append_section(SourceMap& section, const MapPart& part, uint32_t source_offset,
                          SourceMap& into, std::vector<PlacedSegment>& placed) {
  std::vector<uint32_t> name_table;
  name_table.reserve(section.names.size());
  for (const std::string& name : section.names) name_table.push_back(into.add_name(name));
  for (std::size_t i = 0; i < section.mapping_lines.size(); ++i) {
    const int64_t line = part.line_offset + static_cast<int64_t>(i);
    if (line > part.stop_line) break;
    if (line > kMaxOffset)
      return BindingError::invalid_input("sections: a line lands past 2^32 - 1");
    const int64_t column_shift = i == 0 ? part.column_offset : 0;
    section.mapping_lines.ensure_sorted(i);
    for (const Mapping& entry : section.mapping_lines.entries(i)) {
      const int64_t column = column_shift + entry.generated_column;
      if (line == part.stop_line && column >= part.stop_column) return {};
      if (column > kMaxOffset)
        return BindingError::invalid_input("sections: a column lands past 2^32 - 1");
      Mapping moved = entry;
      moved.generated_column = static_cast<uint32_t>(column);
      if (entry.has_original()) {
        OriginalLocation original = *entry.original();
        original.source += source_offset;
        if (original.name) original.name = name_table[*original.name];
        moved.set_original(original);
      }
      placed.push_back({static_cast<uint32_t>(line), moved});
    }
  }
  return {};
}

/// The ignore list as the JavaScript tools pick it: `ignoreList` when truthy, else
/// `x_google_ignoreList`.
std::optional<simdjson::dom::array> ignore_list(simdjson::dom::object map) {
  for (const char* key : {"ignoreList", "x_google_ignoreList"}) {
    auto value = map[key];
    if (value.error() != simdjson::SUCCESS || value.is_null()) continue;
    simdjson::dom::array array;
    if (value.get_array().get(array) == simdjson::SUCCESS) return array;
    bool truthy = true;
    if (value.is_bool()) truthy = value.get_bool().value_unsafe();
    if (value.is_number()) truthy = value.get_double().value_unsafe() != 0;
    if (value.is_string()) truthy = !value.get_string().value_unsafe().empty();
    if (truthy) return std::nullopt;
  }
  return std::nullopt;
}

void read_part_tables(const MapPart& part, std::size_t source_offset, std::size_t source_count,
                      DecodedMap& out) {
  simdjson::dom::array contents;
  if (part.map["sourcesContent"].get_array().get(contents) == simdjson::SUCCESS) {
    std::size_t i = 0;
    for (simdjson::dom::element content : contents) {
      if (i == source_count) break;
      std::string_view text;
      if (content.get_string().get(text) == simdjson::SUCCESS)
        out.contents[source_offset + i] = text;
      ++i;
    }
  }
  if (auto ignores = ignore_list(part.map)) {
    for (simdjson::dom::element value : *ignores) {
      double index = 0;
      if (value.get_double().get(index) != simdjson::SUCCESS) continue;
      const double shifted = index + static_cast<double>(source_offset);
      if (shifted >= 0 && shifted < static_cast<double>(out.ignored.size()) &&
          std::floor(shifted) == shifted) {
        out.ignored[static_cast<std::size_t>(shifted)] = true;
      }
    }
  }
}

// A gap of up to this many empty lines is stored as empty lines, which cost less than a run.
constexpr uint32_t kStoredGap = 64;

}  // namespace

std::optional<std::size_t> LineRuns::stored_line(uint32_t line,
                                                 std::size_t stored_count) const noexcept {
  std::size_t stored = line;
  std::size_t end = stored_count;
  if (!runs_.empty()) {
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), line,
                         [](uint32_t wanted, const Run& run) { return wanted < run.line; });
    if (after == runs_.begin()) return std::nullopt;
    const Run& run = *(after - 1);
    stored = run.stored + std::size_t{line - run.line};
    if (after != runs_.end()) end = after->stored;
  }
  if (stored >= end) return std::nullopt;
  return stored;
}

uint32_t LineRuns::line_of(std::size_t stored) const noexcept {
  if (runs_.empty()) return static_cast<uint32_t>(stored);
  const auto after =
      std::upper_bound(runs_.begin(), runs_.end(), stored,
                       [](std::size_t wanted, const Run& run) { return wanted < run.stored; });
  const Run& run = *(after - 1);
  return static_cast<uint32_t>(run.line + (stored - run.stored));
}

std::size_t LineRuns::place(uint32_t line, std::size_t stored_count) {
  if (stored_count == 0) {
    if (line <= kStoredGap) return line;
    runs_.push_back({line, 0});
    return 0;
  }
  const std::size_t last = stored_count - 1;
  const uint32_t last_line = line_of(last);
  if (line - last_line <= kStoredGap) return last + (line - last_line);
  if (runs_.empty()) runs_.push_back({0, 0});
  runs_.push_back({line, static_cast<uint32_t>(stored_count)});
  return stored_count;
}

Result<DecodedMap, BindingError> decode_document(const MapDocument& document,
                                                 std::size_t source_slots) {
  DecodedMap out;
  const std::size_t total = document.source_count();
  out.contents.resize(total);
  out.ignored.resize(total);
  const std::vector<MapPart>& parts = document.parts();
  if (!document.is_index_map()) {
    const std::size_t slots = std::max(source_slots, total);
    if (const auto& mappings = document.given_mappings()) {
      ZV_TRY(decode_vlq(*mappings, slots, read_names(parts[0].map), out.segments));
    } else {
      ZV_TRY(decode_part_mappings(parts[0], slots, out.segments));
    }
    read_part_tables(parts[0], 0, total, out);
    if (const auto& given = document.given_contents()) {
      for (std::size_t i = 0; i < total && i < given->size(); ++i) {
        if ((*given)[i]) out.contents[i] = *(*given)[i];
      }
    }
    return out;
  }
  std::size_t source_offset = 0;
  std::vector<PlacedSegment> placed;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t count = document.source_groups()[i].sources.size();
    SourceMap section;
    VoidResult read = decode_part_mappings(parts[i], count, section);
    if (read)
      read = append_section(section, parts[i], static_cast<uint32_t>(source_offset), out.segments,
                            placed);
    if (!read) return std::move(read).error().with_context("section map " + std::to_string(i));
    read_part_tables(parts[i], source_offset, count, out);
    source_offset += count;
  }
  store_placed(placed, out.segments, out.lines);
  return out;
}

}  // namespace zenvora::tree
