#include "zenvora/formats/map_document.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "json_values.h"
#include "parser_shelf.h"
#include "zenvora/parallel/copy_in_pieces.h"

namespace zenvora::formats {
namespace {

// Index maps nest sections inside sections; deeper nesting than this is refused rather than
// walked, so that no input can exhaust the stack.
constexpr int kMaxSectionDepth = 64;

using parallel::BindingError;
using VoidResult = Result<void, BindingError>;

/// Where a section starts: its `offset` object with integer `line` and `column`.
Result<std::pair<int64_t, int64_t>, BindingError> section_offset(simdjson::dom::object section,
                                                                 std::size_t index) {
  simdjson::dom::object offset;
  if (section["offset"].get_object().get(offset) != simdjson::SUCCESS) {
    return BindingError::invalid_input("sections[" + std::to_string(index) +
                                       "] has no offset object");
  }
  int64_t line = 0;
  int64_t column = 0;
  if (offset["line"].get_int64().get(line) != simdjson::SUCCESS ||
      offset["column"].get_int64().get(column) != simdjson::SUCCESS || line < 0 || column < 0 ||
      line > kMaxOffset || column > kMaxOffset) {
    return BindingError::invalid_input(
        "sections[" + std::to_string(index) +
        "].offset needs a line and a column that are integers from 0 to 2^32 - 1");
  }
  return std::pair{line, column};
}

/// Element `index` of `sections` as an object.
Result<simdjson::dom::object, BindingError> section_object(simdjson::dom::element element,
                                                           std::size_t index) {
  simdjson::dom::object section;
  if (element.get_object().get(section) != simdjson::SUCCESS) {
    return BindingError::invalid_input("sections[" + std::to_string(index) + "] is not an object");
  }
  return section;
}

// Parsers kept between documents: a large text's parser has its buffers mapped already, which
// a new one would have to fault in page by page again. A parser for texts of more than
// kKeptParserBytes is let go rather than kept.
constexpr std::size_t kKeptParserBytes = std::size_t{32} << 20;
constexpr std::size_t kKeptParsers = 4;

ParserShelf& document_parsers() {
  // Never destroyed: a document may be released while the process exits.
  static auto* shelf = new ParserShelf(kKeptParsers, kKeptParserBytes);
  return *shelf;
}

/// The number of tape entries of a parsed document: the root entry at 0 points just past the
/// closing root entry, the last one.
std::size_t tape_length(const simdjson::dom::document& parsed) {
  return static_cast<std::size_t>(parsed.tape[0] & simdjson::internal::JSON_VALUE_MASK);
}

/// The bytes of the string buffer that the strings of a parsed document use: each string entry
/// of the tape points at a 4-byte length, the bytes and a closing zero; numbers take two entries.
std::size_t string_bytes(const simdjson::dom::document& parsed, std::size_t tape_entries) {
  std::size_t used = 0;
  for (std::size_t i = 1; i < tape_entries; ++i) {
    const uint64_t entry = parsed.tape[i];
    const auto type = static_cast<char>(entry >> 56);
    if (type == 'l' || type == 'u' || type == 'd') {
      ++i;
    } else if (type == '"') {
      const std::size_t at = entry & simdjson::internal::JSON_VALUE_MASK;
      uint32_t length = 0;
      std::memcpy(&length, parsed.string_buf.get() + at, sizeof length);
      used = std::max(used, at + sizeof length + length + 1);
    }
  }
  return used;
}

}  // namespace

Result<std::unique_ptr<MapDocument>, BindingError> MapDocument::read(std::string_view text,
                                                                     std::size_t capacity) {
  std::unique_ptr<MapDocument> document(new MapDocument());
  // A parser reserves buffers for the worst case, about 14 times the text: one tape entry and
  // one structural index per byte. The document keeps copies of the parts its text used and
  // hands the parser back at once, so that it holds about its text's size, not the worst case.
  simdjson::dom::parser parser =
      document_parsers().take(text.size()).value_or(simdjson::dom::parser());
  simdjson::dom::element parsed;
  const auto error = parse_json(parser, text.data(), text.size(), capacity, parsed);
  if (error == simdjson::MEMALLOC) return BindingError::out_of_memory();
  if (error != simdjson::SUCCESS) {
    document_parsers().give_back(std::move(parser));
    return BindingError::invalid_input(std::string("not valid JSON (") +
                                       simdjson::error_message(error) + ")");
  }
  const std::size_t tape_entries = tape_length(parser.doc);
  const std::size_t strings = string_bytes(parser.doc, tape_entries);
  simdjson::dom::document& kept = document->document_;
  kept.tape = std::make_unique_for_overwrite<uint64_t[]>(tape_entries);
  kept.string_buf = std::make_unique_for_overwrite<uint8_t[]>(std::max<std::size_t>(strings, 1));
  // Copied on the pool: a bundle's map with its sources' contents has megabytes of strings.
  parallel::copy_in_pieces(kept.tape.get(), parser.doc.tape.get(), tape_entries * sizeof(uint64_t));
  parallel::copy_in_pieces(kept.string_buf.get(), parser.doc.string_buf.get(), strings);
  document_parsers().give_back(std::move(parser));
  document->root_ = kept.root();
  ZV_TRY(document->classify());
  document->memory_size_ = tape_entries * sizeof(uint64_t) + strings +
                           document->parts_.capacity() * sizeof(MapPart) +
                           document->groups_.capacity() * sizeof(SourceGroup) +
                           document->source_count_ * sizeof(std::optional<std::string_view>);
  return document;
}

void MapDocument::set_contents(std::vector<std::optional<std::string>> contents) {
  memory_size_ += contents.capacity() * sizeof(std::optional<std::string>);
  for (const auto& content : contents) memory_size_ += content ? content->size() : 0;
  given_contents_ = std::move(contents);
}

void MapDocument::set_mappings(std::string mappings) {
  memory_size_ += mappings.size();
  given_mappings_ = std::move(mappings);
}

void MapDocument::release() noexcept {
  given_contents_.reset();
  given_mappings_.reset();
  root_ = simdjson::dom::element();
  document_ = simdjson::dom::document();
  groups_ = {};
  parts_ = {};
  file_.reset();
  released_ = true;
}

VoidResult MapDocument::classify() {
  simdjson::dom::object map;
  if (root_.get_object().get(map) != simdjson::SUCCESS)
    return BindingError::invalid_input("not a JSON object");
  file_ = non_empty_string(map["file"]);
  // As a plain map is told from an index map when read: mappings first, then sections.
  if (is_mappings_value(map["mappings"])) return add_part(MapPart{map});
  if (map["sections"].error() == simdjson::SUCCESS) {
    is_index_map_ = true;
    return add_sections(map, 0, 0, INT64_MAX, INT64_MAX, 0);
  }
  return BindingError::invalid_input("neither a mappings string or array nor sections");
}

VoidResult MapDocument::add_sections(simdjson::dom::object index_map, int64_t line_offset,
                                     int64_t column_offset, int64_t stop_line, int64_t stop_column,
                                     int depth) {
  if (depth == kMaxSectionDepth) return BindingError::invalid_input("sections nested too deeply");
  simdjson::dom::array sections;
  if (index_map["sections"].get_array().get(sections) != simdjson::SUCCESS) {
    return BindingError::invalid_input("sections is not an array");
  }
  // Walked with an iterator: simdjson finds an element by position by walking the array.
  auto it = sections.begin();
  const auto end = sections.end();
  if (it == end) return {};
  simdjson::dom::object section;
  std::pair<int64_t, int64_t> offset;
  ZV_ASSIGN_OR_RETURN(section, section_object(*it, 0));
  ZV_ASSIGN_OR_RETURN(offset, section_offset(section, 0));
  for (std::size_t i = 0; it != end; ++i) {
    ++it;
    // The next section's start ends this one, within the range the enclosing section allows.
    int64_t section_stop_line = stop_line;
    int64_t section_stop_column = stop_column;
    simdjson::dom::object next;
    std::pair<int64_t, int64_t> next_offset;
    if (it != end) {
      ZV_ASSIGN_OR_RETURN(next, section_object(*it, i + 1));
      ZV_ASSIGN_OR_RETURN(next_offset, section_offset(next, i + 1));
      section_stop_line = std::min(stop_line, line_offset + next_offset.first);
      if (section_stop_line == stop_line) {
        section_stop_column = std::min(stop_column, column_offset + next_offset.second);
      } else {
        section_stop_column = column_offset + next_offset.second;
      }
    }
    simdjson::dom::object map;
    if (section["map"].get_object().get(map) != simdjson::SUCCESS) {
      return BindingError::invalid_input("sections[" + std::to_string(i) +
                                         "] has no embedded map object (url is not read)");
    }
    const int64_t start_line = line_offset + offset.first;
    const int64_t start_column = column_offset + offset.second;
    const bool nested = map["sections"].error() == simdjson::SUCCESS;
    ZV_TRY_WITH(nested ? add_sections(map, start_line, start_column, section_stop_line,
                                      section_stop_column, depth + 1)
                       : add_part(MapPart{map, start_line, start_column, section_stop_line,
                                          section_stop_column}),
                parallel::in_context("sections[" + std::to_string(i) + "]"));
    section = next;
    offset = next_offset;
  }
  return {};
}

VoidResult MapDocument::add_part(const MapPart& part) {
  if (!is_mappings_value(part.map["mappings"])) {
    return BindingError::invalid_input("no mappings string or array");
  }
  SourceGroup group;
  group.source_root = non_empty_string(part.map["sourceRoot"]);
  simdjson::dom::array sources;
  if (part.map["sources"].get_array().get(sources) != simdjson::SUCCESS) {
    return BindingError::invalid_input("no sources array");
  }
  group.sources.reserve(sources.size());
  for (simdjson::dom::element source : sources) {
    if (source.is_null()) {
      group.sources.emplace_back();
      continue;
    }
    std::string_view text;
    if (source.get_string().get(text) != simdjson::SUCCESS) {
      return BindingError::invalid_input("sources[" + std::to_string(group.sources.size()) +
                                         "] is not a string");
    }
    group.sources.emplace_back(text);
  }
  source_count_ += group.sources.size();
  groups_.push_back(std::move(group));
  parts_.push_back(part);
  return {};
}

}  // namespace zenvora::formats
