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
  uint8_t fields;  // 1, 4 or 5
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
/// piece's start is known. `kTracksColumn`: the column counts from the piece's start.
template <bool kTracksColumn>
class PieceSink {
 public:
  explicit PieceSink(DecodedPiece& piece) : piece_(piece) {}

  template <bool kNearEnd>
  [[gnu::always_inline]] bool read_value(ReadState& state, int64_t& value) noexcept {
    return state.read_field<kNearEnd, Check::kRelative>(value);
  }

  bool check_source(ReadState&) const noexcept { return true; }
  bool check_name(ReadState&) const noexcept { return true; }

  void store_generated_only(const ReadState& state) { store(state, 1); }

  void store_original(const ReadState& state) {
    piece_.has_original = true;
    piece_.source.note(state.source);
    piece_.original_line.note(state.original_line);
    piece_.original_column.note(state.original_column);
    store(state, 4);
  }

  void store_named(const ReadState& state) {
    piece_.has_name = true;
    piece_.name.note(state.name);
    store_original(state);
    piece_.segments.back().fields = 5;
  }

  void start_next_line() noexcept {
    ++piece_.line_breaks;
    line_ = nullptr;
  }

 private:
  void store(const ReadState& state, uint8_t fields) {
    if constexpr (kTracksColumn) piece_.column.note(state.column);
    piece_.segments.push_back(
        {static_cast<uint32_t>(state.column), static_cast<uint32_t>(state.source),
         static_cast<uint32_t>(state.original_line), static_cast<uint32_t>(state.original_column),
         static_cast<uint32_t>(state.name), fields});
    if (line_ == nullptr) [[unlikely]]
      open_line();
    if (line_->count == 0) {
      line_->first_column = state.column;
    } else if (state.column < line_->last_column) {
      line_->is_sorted = false;
    }
    line_->last_column = state.column;
    ++line_->count;
  }

  [[gnu::noinline]] void open_line() {
    piece_.lines.resize(std::max(piece_.lines.size(), piece_.line_breaks + 1));
    line_ = &piece_.lines.back();
  }

  DecodedPiece& piece_;
  PieceLine* line_ = nullptr;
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

struct VlqPieceReader::State {
  SourceMap* map;
  std::string_view text;
  reading::InputTables tables;
  int64_t line_offset;
  int64_t column_offset;
  std::vector<std::size_t> cuts;  // piece i is text[cuts[i], cuts[i + 1])
  std::vector<DecodedPiece> pieces;
  std::vector<Placement> placements;
  std::size_t placed = 0;
  reading::TextPoint resume;  // where finish() reads on from
};

namespace {

/// Positions after separators that cut `text` into at most `pieces` parts of similar length,
/// from 0 to text.size().
std::vector<std::size_t> cut_after_separators(std::string_view text, std::size_t pieces) {
  std::vector<std::size_t> cuts{0};
  for (std::size_t piece = 1; piece < pieces; ++piece) {
    std::size_t at = std::max(cuts.back(), text.size() / pieces * piece);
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
    int64_t line_offset, int64_t column_offset, std::size_t pieces) {
  auto state = std::make_unique<State>();
  Result<reading::InputTables, SourceMapError> tables =
      reading::import_input_tables(map, sources, sources_content, names);
  if (!tables.ok()) return std::move(tables).error();
  state->map = &map;
  state->text = mappings;
  state->tables = std::move(tables).value();
  state->line_offset = line_offset;
  state->column_offset = column_offset;
  state->resume.line = line_offset;
  state->resume.column = column_offset;
  if (pieces > 1 && map.mapping_lines.empty() && lines_fit(line_offset, mappings)) {
    state->cuts = cut_after_separators(mappings, pieces);
  } else {
    state->cuts = {0};
  }
  state->pieces.resize(state->cuts.size() - 1);
  return VlqPieceReader(std::move(state));
}

VlqPieceReader::VlqPieceReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
VlqPieceReader::VlqPieceReader(VlqPieceReader&&) noexcept = default;
VlqPieceReader& VlqPieceReader::operator=(VlqPieceReader&&) noexcept = default;
VlqPieceReader::~VlqPieceReader() = default;

std::size_t VlqPieceReader::piece_count() const noexcept { return state_->pieces.size(); }

std::size_t VlqPieceReader::placed_count() const noexcept { return state_->placed; }

void VlqPieceReader::decode(std::size_t index) {
  const std::size_t begin = state_->cuts[index];
  const std::size_t end = state_->cuts[index + 1];
  DecodedPiece& piece = state_->pieces[index];
  piece.segments.reserve((end - begin) / 6 + 16);
  const bool inside_line = begin > 0 && state_->text[begin - 1] == ',';
  ReadState state{state_->text.data() + begin, state_->text.data() + end,
                  inside_line ? 0 : state_->column_offset};
  bool ok = true;
  if (inside_line) {
    PieceSink<true> first_line(piece);
    ok = scanner::read_rest_of_line<Check::kRelative>(state, first_line);
  }
  PieceSink<false> sink(piece);
  ok = ok && scanner::read_lines(state, sink, state_->column_offset);
  piece.faulty = !ok;
  piece.end = state.values();
}

void VlqPieceReader::assemble() {
  State& s = *state_;
  ReadState::Values running{s.column_offset, 0, 0, 0, 0};
  int64_t line = s.line_offset;
  std::size_t entries = 0;
  s.placements.clear();
  for (std::size_t index = 0; index < s.pieces.size(); ++index) {
    const DecodedPiece& piece = s.pieces[index];
    const bool inside_line = s.cuts[index] > 0 && s.text[s.cuts[index] - 1] == ',';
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
  store.entries_.resize(entry_count);
  for (std::size_t index = 0; index < s.placed; ++index) {
    const DecodedPiece& piece = s.pieces[index];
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
  const State& s = *state_;
  const DecodedPiece& piece = s.pieces[index];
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
  return reading::read_mappings_from(*s.map, s.text, s.tables, s.resume, s.column_offset);
}

}  // namespace zenvora::sourcemap
