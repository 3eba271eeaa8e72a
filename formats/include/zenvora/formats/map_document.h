#pragma once

#include <simdjson.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zenvora/formats/input_text.h"
#include "zenvora/parallel/binding_error.h"
#include "zenvora/sourcemap/error.h"
#include "zenvora/sourcemap/mapping_lines.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::formats {

// The remapping entry's reader of map texts. It reads with simdjson alone: the texts come from
// the entry's loader walk, and a fault says what is wrong without a position. The records of
// mergeMaps are read by from_json (vlq_map.h) instead.

/// The largest line, column or offset that a map may hold: positions are 32-bit unsigned.
inline constexpr int64_t kMaxOffset = 0xFFFFFFFF;

/// The sources of one plain map of a document, as written: its `sourceRoot` when that is a
/// non-empty string, and each `sources` element (nothing for null).
struct SourceGroup {
  std::optional<std::string_view> source_root;
  std::vector<std::optional<std::string_view>> sources;
};

/// One plain map inside a document with where its lines land in the flattened map: the whole
/// document for a plain map, every leaf section for an index map. Segments at or past the stop
/// position belong to the next section and are dropped.
struct MapPart {
  simdjson::dom::object map;
  int64_t line_offset = 0;
  int64_t column_offset = 0;
  int64_t stop_line = INT64_MAX;
  int64_t stop_column = INT64_MAX;
};

/// One source map text, parsed once and kept for the whole remapping call. The first read
/// gives what the loader needs (source groups); decoding the mappings comes later, on the pool.
/// Not movable: the parsed values point into the document it owns.
class MapDocument {
 public:
  /// Parses `text` (UTF-8) as a plain map or an index map with `sections`; fails with an
  /// InvalidInput error saying what is wrong, or with OutOfMemory. `capacity` is the size of the
  /// buffer that holds the text: with kJsonPadding spare bytes after it, the parser reads it in
  /// place. The document keeps what the parse made, not the parser.
  static Result<std::unique_ptr<MapDocument>, parallel::BindingError> read(
      std::string_view text, std::size_t capacity = 0);

  MapDocument(const MapDocument&) = delete;
  MapDocument& operator=(const MapDocument&) = delete;

  /// True for an index map, whose sources the loader sees resolved twice, as a flattened map.
  bool is_index_map() const noexcept { return is_index_map_; }
  /// The sources of every part in order; the flattened source list is their concatenation.
  const std::vector<SourceGroup>& source_groups() const noexcept { return groups_; }
  const std::vector<MapPart>& parts() const noexcept { return parts_; }
  /// The number of sources of the flattened map.
  std::size_t source_count() const noexcept { return source_count_; }
  /// The top-level `file` when it is a non-empty string.
  std::optional<std::string_view> file() const noexcept { return file_; }

  /// Gives a plain map's `sourcesContent` apart from its text, which then has none: each
  /// element a content or nothing, as a string element or any other would be read from the text.
  /// Saves writing long contents as JSON and reading them back. Counted in memory_size().
  void set_contents(std::vector<std::optional<std::string>> contents);
  /// The contents given by set_contents, if they were.
  const std::optional<std::vector<std::optional<std::string>>>& given_contents() const noexcept {
    return given_contents_;
  }
  /// Gives a plain map's VLQ mappings apart from its text, in place of the text's own, for the
  /// same reason. Counted in memory_size().
  void set_mappings(std::string mappings);
  const std::optional<std::string>& given_mappings() const noexcept { return given_mappings_; }

  /// The bytes the parsed document holds, for the garbage collector's accounting.
  std::size_t memory_size() const noexcept { return memory_size_; }

  /// Releases the parsed document once it has been traced; nothing of it may be read after.
  void release() noexcept;
  bool is_released() const noexcept { return released_; }

 private:
  MapDocument() = default;
  Result<void, parallel::BindingError> classify();
  Result<void, parallel::BindingError> add_sections(simdjson::dom::object index_map,
                                                    int64_t line_offset, int64_t column_offset,
                                                    int64_t stop_line, int64_t stop_column,
                                                    int depth);
  Result<void, parallel::BindingError> add_part(const MapPart& part);

  simdjson::dom::document document_;
  simdjson::dom::element root_;
  bool is_index_map_ = false;
  std::vector<SourceGroup> groups_;
  std::vector<MapPart> parts_;
  std::size_t source_count_ = 0;
  std::optional<std::string_view> file_;
  std::optional<std::vector<std::optional<std::string>>> given_contents_;
  std::optional<std::string> given_mappings_;
  std::size_t memory_size_ = 0;
  bool released_ = false;
};

/// The part's names; a null or other non-string element reads as the empty text, which traces
/// as no name, as in the JavaScript tools.
std::vector<std::string_view> part_names(const MapPart& part);

/// The part's mappings when they are a VLQ text (else they are arrays of decoded lines).
std::optional<std::string_view> vlq_mappings(const MapPart& part);

/// Reads the part's mappings given as arrays of lines of segments, as a map object passed to
/// JavaScript tools may hold them, into `lines`: a segment's source must be below
/// `source_slots`, and its name k becomes `names[k]`. Fails with an InvalidInput error saying
/// what is wrong.
Result<void, parallel::BindingError> read_decoded_mappings(const MapPart& part,
                                                           std::size_t source_slots,
                                                           const std::vector<uint32_t>& names,
                                                           sourcemap::MappingLines& lines);

/// Sets `contents[offset + i]` to element i of the part's `sourcesContent` when that is a
/// string, and `ignored[offset + k]` for each index k of its ignore list, for the part's first
/// `count` sources.
void read_part_tables(const MapPart& part, std::size_t offset, std::size_t count,
                      std::vector<std::optional<std::string_view>>& contents,
                      std::vector<bool>& ignored);

/// What a fault of the engine's mappings reader says to the remapping entry.
std::string_view mappings_fault(sourcemap::SourceMapErrorKind kind);

}  // namespace zenvora::formats
