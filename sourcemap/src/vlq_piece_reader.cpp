#include "zenvora/sourcemap/vlq_piece_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "mappings_reading.h"
#include "mappings_text_scanner.h"

namespace zenvora::sourcemap {
namespace {

using scanner::Check;
using scanner::kMaxRunningValue;
using scanner::ReadState;

/// One segment of a piece; the original fields count from the piece's start (modulo 2^32), and
/// so does the column on the piece's first line when the piece starts inside a line.
struct PieceSegment {
  uint32_t column;
  uint32_t source;
  uint32_t original_line;
  uint32_t original_column;
  uint32_t name;
  uint32_t fields;  // 1, 4 or 5; not a byte, whose stores the compiler must assume alias anything
};

/// One line of a piece, counted from the line the piece starts on.
struct PieceLine {
  std::size_t count = 0;
  int64_t first_column = 0;
  int64_t last_column = 0;
  bool is_sorted = true;
};

/// The lowest and highest value a running value took within a piece, counted from its start.
struct Span {
  int64_t low = 0;
  int64_t high = 0;

  void note(int64_t value) noexcept {
    low = std::min(low, value);
    high = std::max(high, value);
  }

  /// Whether the values stay within 0 to `limit` when counted from `start`.
  bool fits(int64_t start, int64_t limit) const noexcept {
    return start + low >= 0 && start + high <= limit;
  }
};

/// What decoding one piece on its own gives.
struct DecodedPiece {
  std::vector<PieceSegment> segments;
  std::vector<PieceLine> lines;  // up to the last line that holds a segment
  std::size_t line_breaks = 0;
  bool faulty = false;
  bool has_original = false;
  bool has_name = false;
  ReadState::Values end;  // running values at the piece's end
  Span column;            // the first line's, when the piece starts inside a line
  Span source;
  Span original_line;
  Span original_column;
  Span name;
};

/// Stores the segments of a piece as they are read; index and range checks wait until the
/// piece's start is known. The running spans and the open line are kept here rather than in the
/// piece, so that they can stay in registers; finish() hands them over.
class PieceSink {
 public:
  /// `tracks_column`: the piece starts inside a line, whose columns count from the piece start.
  PieceSink(DecodedPiece& piece, bool tracks_column)
      : piece_(piece), segments_(piece.segments), tracks_column_(tracks_column) {}

  template <bool kNearEnd>
  [[gnu::always_inline]] bool read_value(ReadState& state, int64_t& value) noexcept {
    return state.read_field<kNearEnd, Check::kRelative>(value);
  }

  bool check_source(ReadState&) const noexcept { return true; }
  bool check_name(ReadState&) const noexcept { return true; }

  [[gnu::always_inline]] void store_generated_only(const ReadState& state) { store(state, 1); }

  [[gnu::always_inline]] void store_original(const ReadState& state) {
    note_original(state);
    store(state, 4);
  }

  [[gnu::always_inline]] void store_named(const ReadState& state) {
    note_original(state);
    has_name_ = true;
    name_.note(state.name);
    store(state, 5);
  }

  void start_next_line() {
    if (segments_.size() != line_begin_) close_line();
    ++line_breaks_;
    line_begin_ = segments_.size();
    tracks_column_ = false;
  }

  /// Hands the spans, the counts and the last line over to the piece.
  void finish() {
    if (segments_.size() != line_begin_) close_line();
    piece_.line_breaks = line_breaks_;
    piece_.has_original = has_original_;
    piece_.has_name = has_name_;
    piece_.column = column_;
    piece_.source = source_;
    piece_.original_line = original_line_;
    piece_.original_column = original_column_;
    piece_.name = name_;
  }

 private:
  [[gnu::always_inline]] void note_original(const ReadState& state) noexcept {
    has_original_ = true;
    source_.note(state.source);
    original_line_.note(state.original_line);
    original_column_.note(state.original_column);
  }

  [[gnu::always_inline]] void store(const ReadState& state, uint32_t fields) {
    if (tracks_column_) column_.note(state.column);
    if (segments_.size() == line_begin_) {
      first_column_ = state.column;
    } else if (state.column < last_column_) {
      line_is_sorted_ = false;
    }
    last_column_ = state.column;
    segments_.push_back({static_cast<uint32_t>(state.column), static_cast<uint32_t>(state.source),
                         static_cast<uint32_t>(state.original_line),
                         static_cast<uint32_t>(state.original_column),
                         static_cast<uint32_t>(state.name), fields});
  }

  [[gnu::noinline]] void close_line() {
    // Lines without segments before this one get empty records; lines after the last segment
    // get none, as the sequential reader creates no line for them.
    piece_.lines.resize(line_breaks_);
    piece_.lines.push_back(
        {segments_.size() - line_begin_, first_column_, last_column_, line_is_sorted_});
    line_is_sorted_ = true;
  }

  DecodedPiece& piece_;
  std::vector<PieceSegment>& segments_;
  bool tracks_column_;
  bool has_original_ = false;
  bool has_name_ = false;
  bool line_is_sorted_ = true;
  std::size_t line_breaks_ = 0;
  std::size_t line_begin_ = 0;
  int64_t first_column_ = 0;
  int64_t last_column_ = 0;
  Span column_;
  Span source_;
  Span original_line_;
  Span original_column_;
  Span name_;
};

/// Where a piece goes and the running values it starts from.
struct Placement {
  std::size_t first_entry = 0;
  int64_t first_line = 0;
  int64_t column = 0;  // added to the first line's columns when the piece starts inside a line
  bool inside_line = false;
  ReadState::Values start;
};

}  // namespace

struct VlqPieceBuffers::Store {
  std::vector<DecodedPiece> pieces;
};

VlqPieceBuffers::VlqPieceBuffers() : store_(std::make_unique<Store>()) {}
VlqPieceBuffers::VlqPieceBuffers(VlqPieceBuffers&&) noexcept = default;
VlqPieceBuffers& VlqPieceBuffers::operator=(VlqPieceBuffers&&) noexcept = default;
VlqPieceBuffers::~VlqPieceBuffers() = default;

std::size_t VlqPieceBuffers::capacity_bytes() const noexcept {
  std::size_t bytes = 0;
  for (const DecodedPiece& piece : store_->pieces) {
    bytes += piece.segments.capacity() * sizeof(PieceSegment) +
             piece.lines.capacity() * sizeof(PieceLine);
  }
  return bytes;
}

struct VlqPieceReader::State {
  SourceMap* map;
  std::string_view text;
  ImportedTables tables;
  int64_t line_offset;
  int64_t column_offset;
  std::vector<std::size_t> cuts;  // piece i is text[cuts[i], cuts[i + 1])
  VlqPieceBuffers own_buffers;    // when the caller lends none
  std::vector<DecodedPiece>* pieces_store = nullptr;
  std::size_t piece_count = 0;
  std::vector<Placement> placements;
  std::size_t placed = 0;
  reading::TextPoint resume;  // where finish() reads on from
  // The first piece starts where the text does, so it is read straight into the map rather than
  // decoded on its own and placed: where that read ended, or its fault.
  reading::TextPoint head_end;
  std::optional<SourceMapError> head_fault;

  /// Whether piece `index` starts inside a line, after a "," rather than a ";" or the text's start.
  bool starts_inside_line(std::size_t index) const noexcept {
    return cuts[index] > 0 && text[cuts[index] - 1] == ',';
  }
};

namespace {

/// Positions after separators that cut `text` into at most `pieces` parts, from 0 to
/// text.size(): the first of about `head_share` of the text, or of an equal part when that is
/// more, and the rest of similar length.
std::vector<std::size_t> cut_after_separators(std::string_view text, std::size_t pieces,
                                              double head_share) {
  const double share = std::max(head_share, 1.0 / static_cast<double>(pieces));
  const auto head =
      std::min(text.size(), static_cast<std::size_t>(share * static_cast<double>(text.size())));
  const std::size_t rest = (text.size() - head) / (pieces - 1);
  std::vector<std::size_t> cuts{0};
  for (std::size_t piece = 1; piece < pieces; ++piece) {
    std::size_t at = std::max(cuts.back(), head + rest * (piece - 1));
    while (at < text.size() && text[at] != ';' && text[at] != ',') ++at;
    if (at + 1 >= text.size()) break;
    cuts.push_back(at + 1);
  }
  cuts.push_back(text.size());
  return cuts;
}

/// Whether lines counted from `line_offset` over `text` stay within 0 to 2^32 - 1, which the
/// pieces assume.
bool lines_fit(int64_t line_offset, std::string_view text) {
  return line_offset >= 0 && static_cast<uint64_t>(line_offset) + text.size() <=
                                 static_cast<uint64_t>(kMaxRunningValue);
}

}  // namespace

Result<VlqPieceReader, SourceMapError> VlqPieceReader::start(
    SourceMap& map, std::string_view mappings, std::vector<std::string_view> sources,
    std::vector<std::string_view> sources_content, std::vector<std::string_view> names,
    int64_t line_offset, int64_t column_offset, PieceCuts cuts, VlqPieceBuffers* buffers) {
  ZV_ASSIGN_OR_RETURN(ImportedTables tables, import_tables(map, sources, sources_content, names));
  return cut(map, mappings, std::move(tables), line_offset, column_offset, cuts, buffers);
}

VlqPieceReader VlqPieceReader::start_mappings(SourceMap& map, std::string_view mappings,
                                              std::size_t source_count, std::vector<uint32_t> names,
                                              PieceCuts cuts, VlqPieceBuffers* buffers) {
  return cut(map, mappings, tables_as_given(source_count, std::move(names)), 0, 0, cuts, buffers);
}

VlqPieceReader VlqPieceReader::cut(SourceMap& map, std::string_view mappings, ImportedTables tables,
                                   int64_t line_offset, int64_t column_offset, PieceCuts cuts,
                                   VlqPieceBuffers* buffers) {
  auto state = std::make_unique<State>();
  state->map = &map;
  state->text = mappings;
  state->tables = std::move(tables);
  state->line_offset = line_offset;
  state->column_offset = column_offset;
  state->resume.line = line_offset;
  state->resume.column = column_offset;
  if (cuts.pieces > 1 && map.mapping_lines.empty() && lines_fit(line_offset, mappings)) {
    state->cuts = cut_after_separators(mappings, cuts.pieces, cuts.head_share);
  } else {
    state->cuts = {0};
  }
  state->pieces_store = &(buffers != nullptr ? *buffers : state->own_buffers).store_->pieces;
  state->piece_count = state->cuts.size() - 1;
  // Buffers past the count keep their memory for a later read of more pieces.
  if (state->pieces_store->size() < state->piece_count) {
    state->pieces_store->resize(state->piece_count);
  }
  return VlqPieceReader(std::move(state));
}

VlqPieceReader::VlqPieceReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
VlqPieceReader::VlqPieceReader(VlqPieceReader&&) noexcept = default;
VlqPieceReader& VlqPieceReader::operator=(VlqPieceReader&&) noexcept = default;
VlqPieceReader::~VlqPieceReader() = default;

std::size_t VlqPieceReader::piece_count() const noexcept { return state_->piece_count; }

std::size_t VlqPieceReader::placed_count() const noexcept { return state_->placed; }

void VlqPieceReader::decode(std::size_t index) {
  if (index == 0) {
    read_head();
    return;
  }
  const std::size_t begin = state_->cuts[index];
  const std::size_t end = state_->cuts[index + 1];
  DecodedPiece& piece = (*state_->pieces_store)[index];
  piece.segments.clear();
  piece.lines.clear();
  // Room for the most segments that real maps pack into the piece; room never written costs
  // address space only.
  piece.segments.reserve((end - begin) / 4 + 16);
  const bool inside_line = state_->starts_inside_line(index);
  ReadState state{state_->text.data() + begin, state_->text.data() + end,
                  inside_line ? 0 : state_->column_offset};
  PieceSink sink(piece, inside_line);
  const bool ok = (!inside_line || scanner::read_rest_of_line<Check::kRelative>(state, sink)) &&
                  scanner::read_lines(state, sink, state_->column_offset);
  sink.finish();
  piece.faulty = !ok;
  piece.end = state.values();
}

// Real maps take six bytes or more per segment: room for the whole text's entries at that
// density, reserved before the first piece is read, saves copying them once the pieces are
// placed behind, and is little more than they need. Room for more, as the sequential reader
// reserves, would push other kept memory out.
constexpr std::size_t kBytesPerEntry = 6;

void VlqPieceReader::read_head() {
  State& s = *state_;
  s.map->mapping_lines.reserve_entries(std::max(s.text.size() / kBytesPerEntry, s.cuts[1] / 4) + 1);
  Result<reading::TextPoint, SourceMapError> read =
      reading::read_mappings_up_to(*s.map, s.text, s.tables, s.resume, s.cuts[1], s.column_offset);
  if (read.ok()) {
    s.head_end = read.value();
  } else {
    s.head_fault = std::move(read).error();
  }
}

void VlqPieceReader::assemble() {
  State& s = *state_;
  s.placements.clear();
  s.placed = 0;
  // Without pieces, or with a fault in the first, nothing is placed: finish() reads the whole
  // text, or returns the fault.
  if (s.piece_count == 0 || s.head_fault) return;
  const reading::TextPoint& head = s.head_end;
  ReadState::Values running{head.column, head.source, head.original_line, head.original_column,
                            head.name};
  int64_t line = head.line;
  std::size_t entries = s.map->mapping_lines.entry_count();
  // The first piece is in the map already.
  s.placements.push_back({0, s.line_offset, s.column_offset, false, {}});
  for (std::size_t index = 1; index < s.piece_count; ++index) {
    const DecodedPiece& piece = (*s.pieces_store)[index];
    const bool inside_line = s.starts_inside_line(index);
    const int64_t column = inside_line ? running.column : s.column_offset;
    const bool fits = !piece.faulty &&
                      (!inside_line || piece.column.fits(column, kMaxRunningValue)) &&
                      piece.source.fits(running.source, kMaxRunningValue) &&
                      piece.original_line.fits(running.original_line, kMaxRunningValue) &&
                      piece.original_column.fits(running.original_column, kMaxRunningValue) &&
                      piece.name.fits(running.name, kMaxRunningValue) &&
                      (!piece.has_original || running.source + piece.source.high <
                                                  static_cast<int64_t>(s.tables.sources.size())) &&
                      (!piece.has_name || running.name + piece.name.high <
                                              static_cast<int64_t>(s.tables.names.size()));
    if (!fits) break;
    s.placements.push_back({entries, line, column, inside_line, running});
    entries += piece.segments.size();
    line += static_cast<int64_t>(piece.line_breaks);
    running.source += piece.end.source;
    running.original_line += piece.end.original_line;
    running.original_column += piece.end.original_column;
    running.name += piece.end.name;
    // The end column counts from the piece's start only while the piece stayed on the line it
    // started inside; after a ";" it is the real column.
    running.column = piece.end.column + (inside_line && piece.line_breaks == 0 ? column : 0);
  }
  s.placed = s.placements.size();
  s.resume = {
      s.cuts[s.placed],        line,        running.column, running.source, running.original_line,
      running.original_column, running.name};
  assemble_lines(entries);
}

void VlqPieceReader::assemble_lines(std::size_t entry_count) {
  State& s = *state_;
  if (s.placed == 0) return;
  MappingLines& store = s.map->mapping_lines;
  // Exactly the room needed when the first piece's was too little: a vector that grows by
  // itself would double it.
  store.entries_.reserve(entry_count);
  store.entries_.resize(entry_count);
  // The first piece's lines were made as it was read.
  for (std::size_t index = 1; index < s.placed; ++index) {
    const DecodedPiece& piece = (*s.pieces_store)[index];
    const Placement& placement = s.placements[index];
    std::size_t end = placement.first_entry;
    for (std::size_t offset = 0; offset < piece.lines.size(); ++offset) {
      const PieceLine& line = piece.lines[offset];
      end += line.count;
      if (line.count == 0) continue;
      const auto number = static_cast<std::size_t>(placement.first_line) + offset;
      const int64_t shift = offset == 0 && placement.inside_line ? placement.column : 0;
      const int64_t first_column = line.first_column + shift;
      const auto last_column = static_cast<uint32_t>(line.last_column + shift);
      if (number < store.lines_.size()) {
        // The line this piece starts inside, begun by the pieces before it.
        MappingLines::Line& joined = store.lines_[number];
        joined.is_sorted = joined.is_sorted && line.is_sorted && first_column >= joined.last_column;
        joined.last_column = last_column;
        joined.end = end;
        continue;
      }
      store.lines_.resize(number, MappingLines::Line{end - line.count, 0, true});
      store.lines_.push_back(MappingLines::Line{end, last_column, line.is_sorted});
    }
  }
}

void VlqPieceReader::place(std::size_t index) {
  if (index == 0) return;  // read into place
  const State& s = *state_;
  const DecodedPiece& piece = (*s.pieces_store)[index];
  const Placement& placement = s.placements[index];
  Mapping* out = s.map->mapping_lines.entries_.data() + placement.first_entry;
  const std::size_t shifted =
      placement.inside_line && !piece.lines.empty() ? piece.lines[0].count : 0;
  const auto column = static_cast<uint32_t>(placement.column);
  // The real values lie within 0 to 2^32 - 1, as assemble() checked, so adding the start modulo
  // 2^32 gives them exactly.
  const auto source = static_cast<uint32_t>(placement.start.source);
  const auto original_line = static_cast<uint32_t>(placement.start.original_line);
  const auto original_column = static_cast<uint32_t>(placement.start.original_column);
  const auto name = static_cast<uint32_t>(placement.start.name);
  const std::vector<uint32_t>& sources = s.tables.sources;
  const std::vector<uint32_t>& names = s.tables.names;
  for (std::size_t i = 0; i < piece.segments.size(); ++i) {
    const PieceSegment& segment = piece.segments[i];
    const uint32_t generated = segment.column + (i < shifted ? column : 0u);
    if (segment.fields == 1) {
      out[i] = Mapping::generated_only(generated);
      continue;
    }
    OriginalLocation original{static_cast<uint32_t>(segment.original_line + original_line),
                              static_cast<uint32_t>(segment.original_column + original_column),
                              sources[static_cast<uint32_t>(segment.source + source)],
                              std::nullopt};
    if (segment.fields == 5) original.name = names[static_cast<uint32_t>(segment.name + name)];
    out[i] = Mapping::with_original(generated, original);
  }
}

Status VlqPieceReader::finish() {
  const State& s = *state_;
  if (s.head_fault) return *s.head_fault;
  return reading::read_mappings_from(*s.map, s.text, s.tables, s.resume, s.column_offset);
}

}  // namespace zenvora::sourcemap
