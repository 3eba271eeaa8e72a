#include "zenvora/tree/decoded_map.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "zenvora/parallel/piece_stages.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::tree {
namespace {

using formats::kMaxOffset;
using formats::MapPart;
using parallel::BindingError;
using sourcemap::Mapping;
using sourcemap::OriginalLocation;
using sourcemap::SourceMap;
using VoidResult = Result<void, BindingError>;

/// Adds `names` (texts) to `into`'s names and gives the index that each became.
template <class Names>
std::vector<uint32_t> add_names(const Names& names, SourceMap& into) {
  into.reserve_tables(0, names.size());
  std::vector<uint32_t> name_table;
  name_table.reserve(names.size());
  for (const auto& name : names) name_table.push_back(into.add_name(name));
  return name_table;
}

/// Decodes the VLQ `mappings` into the fresh map `into` as mergeMaps reads a map: a long text in
/// pieces on the pool, with the same segments and the same first fault as the sequential reader.
/// Segments keep the source indices they name, below `source_slots`; `into` gets the names only.
VoidResult decode_vlq(std::string_view mappings, std::size_t source_slots,
                      const std::vector<std::string_view>& names, SourceMap& into) {
  sourcemap::Status status =
      parallel::read_mappings(into, mappings, source_slots, add_names(names, into));
  if (!status.ok())
    return BindingError::invalid_input(std::string(formats::mappings_fault(status.error().kind)));
  return {};
}

VoidResult decode_part_mappings(const MapPart& part, std::size_t source_slots, SourceMap& into) {
  const std::vector<std::string_view> names = formats::part_names(part);
  if (const std::optional<std::string_view> text = formats::vlq_mappings(part)) {
    return decode_vlq(*text, source_slots, names, into);
  }
  return formats::read_decoded_mappings(part, source_slots, add_names(names, into),
                                        into.mapping_lines);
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
  const std::vector<uint32_t> name_table = add_names(section.names, into);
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

Result<DecodedMap, BindingError> decode_document(const formats::MapDocument& document,
                                                 std::size_t source_slots) {
  DecodedMap out;
  const std::size_t total = document.source_count();
  out.contents.resize(total);
  out.ignored.resize(total);
  const std::vector<MapPart>& parts = document.parts();
  if (!document.is_index_map()) {
    const std::size_t slots = std::max(source_slots, total);
    if (const auto& mappings = document.given_mappings()) {
      ZV_TRY(decode_vlq(*mappings, slots, formats::part_names(parts[0]), out.segments));
    } else {
      ZV_TRY(decode_part_mappings(parts[0], slots, out.segments));
    }
    formats::read_part_tables(parts[0], 0, total, out.contents, out.ignored);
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
    ZV_TRY_WITH(decode_part_mappings(parts[i], count, section),
                parallel::in_context("section map " + std::to_string(i)));
    ZV_TRY_WITH(append_section(section, parts[i], static_cast<uint32_t>(source_offset),
                               out.segments, placed),
                parallel::in_context("section map " + std::to_string(i)));
    formats::read_part_tables(parts[i], source_offset, count, out.contents, out.ignored);
    source_offset += count;
  }
  store_placed(placed, out.segments, out.lines);
  return out;
}

}  // namespace zenvora::tree
