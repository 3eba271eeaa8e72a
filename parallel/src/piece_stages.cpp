#include "zenvora/parallel/piece_stages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zenvora/parallel/thread_pool.h"
#include "zenvora/sourcemap/compose.h"
#include "zenvora/sourcemap/json_piece_writer.h"
#include "zenvora/sourcemap/json_writer.h"
#include "zenvora/sourcemap/shelf.h"
#include "zenvora/sourcemap/vlq_piece_reader.h"
#include "zenvora/sourcemap/vlq_reader.h"
#include "zenvora/sourcemap/vlq_writer.h"

namespace zenvora::parallel {
namespace {

using sourcemap::SourceMap;

// Pieces of about this many bytes of text (or entries of a map) keep a task at a few hundred
// microseconds: long enough to pay for its hand-off, short enough that the last one to finish
// does not hold up the rest.
constexpr std::size_t kPieceBytes = std::size_t{64} << 10;
constexpr std::size_t kPieceEntries = std::size_t{8} << 10;
// Several pieces per thread let idle threads steal work instead of waiting for a slow one.
constexpr std::size_t kPiecesPerThread = 4;
// A map of fewer entries is remapped or written on the calling thread. Remapping an entry takes
// about twenty nanoseconds, several times the cost of reading its bytes, so pieces pay from a
// smaller map than kPoolMinimumBytes of text: a chain of 1 MB with maps of 20,000 to 33,000
// entries took 8 to 11 percent less time with its links remapped in pieces.
constexpr std::size_t kPoolMinimumEntries = std::size_t{12} << 10;

/// How many pieces to cut `amount` (bytes or entries) into, `per_piece` each; 1 keeps the work on
/// the calling thread.
std::size_t piece_count(std::size_t amount, std::size_t per_piece, std::size_t minimum) {
  const std::size_t threads = pool_threads();
  if (threads < 2 || amount < minimum) return 1;
  return std::clamp<std::size_t>(amount / per_piece, 2, threads * kPiecesPerThread);
}

// The weight of a piece decoded on its own and placed, against a byte of the first piece, which
// is read straight into the map: the profile has the work per byte at about 1.3 times as much.
// Measured against equal pieces all decoded on their own: on two threads chains of 8 to 11 MB
// took 7 to 8 percent less time and a single map of 9 MB about 8 percent more, and with all
// cores the time stayed the same. A weight of 2 kept the chains' gain and cost the single map
// twice as much.
constexpr double kDecodedPieceCost = 1.3;

/// The cuts of a text read in `pieces`: the first piece, read on one thread, takes about as long
/// as the rest decoded on all the others.
sourcemap::PieceCuts reader_cuts(std::size_t pieces) {
  const auto others = static_cast<double>(pool_threads() - 1);
  return {pieces, kDecodedPieceCost / (others + kDecodedPieceCost)};
}

// Decoding buffers kept between calls, so that a large map's pieces are decoded into memory
// that is already mapped; beyond the cap a set is released rather than kept.
constexpr std::size_t kKeptBufferBytes = std::size_t{64} << 20;
constexpr std::size_t kKeptBufferSets = 2;

struct BufferBytes {
  std::size_t operator()(const sourcemap::VlqPieceBuffers& buffers) const noexcept {
    return buffers.capacity_bytes();
  }
};

sourcemap::Shelf<sourcemap::VlqPieceBuffers, BufferBytes>& buffer_shelf() {
  // Never destroyed: pool threads may still hand buffers back while the process exits.
  static auto* shelf = new sourcemap::Shelf<sourcemap::VlqPieceBuffers, BufferBytes>(
      kKeptBufferSets, kKeptBufferBytes);
  return *shelf;
}

/// The largest set of kept buffers, or a new one.
sourcemap::VlqPieceBuffers kept_buffers() {
  std::optional<sourcemap::VlqPieceBuffers> kept = buffer_shelf().take(SIZE_MAX);
  if (kept) return std::move(*kept);
  return {};
}

/// The texts of `pieces`, joined into one text; each piece is copied on the pool.
std::string join(const std::vector<std::string>& pieces) {
  std::vector<std::size_t> offsets(pieces.size() + 1, 0);
  for (std::size_t i = 0; i < pieces.size(); ++i) offsets[i + 1] = offsets[i] + pieces[i].size();
  std::string text(offsets.back(), '\0');
  parallel_for_index(pieces.size(), [&](std::size_t i) {
    if (!pieces[i].empty())
      std::memcpy(text.data() + offsets[i], pieces[i].data(), pieces[i].size());
  });
  return text;
}

/// The bytes of the texts that a document of `encoded` holds, before escaping.
std::size_t document_text_bytes(const sourcemap::EncodedMap& encoded) noexcept {
  std::size_t bytes = encoded.mappings.size();
  for (const auto* list : {&encoded.names, &encoded.sources, &encoded.sources_content}) {
    for (const std::string& text : *list) bytes += text.size();
  }
  return bytes;
}

/// Runs `reader`'s steps: its pieces decoded and placed on the pool, the rest read by finish().
sourcemap::Status decode_pieces(sourcemap::VlqPieceReader& reader) {
  parallel_for_index(reader.piece_count(), [&reader](std::size_t i) { reader.decode(i); });
  reader.assemble();
  parallel_for_index(reader.placed_count(), [&reader](std::size_t i) { reader.place(i); });
  return reader.finish();
}

/// Starts a reader with `start_reader` over the kept buffers and runs its steps; the buffers go
/// back to the shelf whether the reader started or not.
template <class StartReader>
sourcemap::Status decode_with_kept_buffers(const StartReader& start_reader) {
  sourcemap::VlqPieceBuffers buffers = kept_buffers();
  auto started = start_reader(buffers);
  sourcemap::Status status =
      started.ok() ? decode_pieces(started.value()) : sourcemap::Status(std::move(started).error());
  buffer_shelf().give_back(std::move(buffers));
  return status;
}

/// Moves `view`'s movable contents into `map`, which has read the view without them, as the
/// reader would have set them: each on the source it became, the later of two on one source
/// winning, none past the sources.
sourcemap::Status take_contents(SourceMap& map, const VlqMapView& view) {
  std::vector<std::optional<std::string>>& contents = *view.movable_contents;
  const std::size_t count = std::min(contents.size(), view.sources.size());
  map.sources_content.reserve(std::min(map.sources.size(), count));
  for (std::size_t i = 0; i < count; ++i) {
    // Storing a source again finds the index it was stored at, changing nothing.
    const uint32_t source = map.add_source(view.sources[i]);
    ZV_TRY(map.take_source_content(source, contents[i] ? std::move(*contents[i]) : std::string{}));
  }
  return {};
}

/// The read of `view` into `map`, the contents still to be added when they are to be moved in.
sourcemap::Status read_view(SourceMap& map, const VlqMapView& view) {
  const std::size_t pieces = piece_count(view.mappings.size(), kPieceBytes, kPoolMinimumBytes);
  const int64_t line_offset = view.line_offset.value_or(0);
  const int64_t column_offset = view.column_offset.value_or(0);
  const std::vector<std::string_view> no_contents;
  const std::vector<std::string_view>& contents =
      view.movable_contents != nullptr ? no_contents : view.sources_content;
  if (pieces == 1) {
    return sourcemap::add_vlq_map(map, view.mappings, view.sources, contents, view.names,
                                  line_offset, column_offset);
  }
  return decode_with_kept_buffers([&](sourcemap::VlqPieceBuffers& buffers) {
    return sourcemap::VlqPieceReader::start(map, view.mappings, view.sources, contents, view.names,
                                            line_offset, column_offset, reader_cuts(pieces),
                                            &buffers);
  });
}

}  // namespace

sourcemap::Status read_map(SourceMap& map, const VlqMapView& view) {
  ZV_TRY(read_view(map, view));
  if (view.movable_contents == nullptr) return {};
  return take_contents(map, view);
}

sourcemap::Status read_mappings(SourceMap& map, std::string_view mappings, std::size_t source_count,
                                std::vector<uint32_t> names) {
  const std::size_t pieces = piece_count(mappings.size(), kPieceBytes, kPoolMinimumBytes);
  if (pieces == 1)
    return sourcemap::add_vlq_mappings(map, mappings, source_count, std::move(names));
  return decode_with_kept_buffers([&](sourcemap::VlqPieceBuffers& buffers) {
    return Result<sourcemap::VlqPieceReader, sourcemap::SourceMapError>(
        sourcemap::VlqPieceReader::start_mappings(map, mappings, source_count, std::move(names),
                                                  reader_cuts(pieces), &buffers));
  });
}

sourcemap::Status remap_link(SourceMap& map, SourceMap& previous,
                             const sourcemap::IndexTranslation& sources,
                             const sourcemap::IndexTranslation& names) {
  const std::size_t count = map.mapping_lines.entry_count();
  const std::size_t pieces = piece_count(count, kPieceEntries, kPoolMinimumEntries);
  if (pieces == 1) return sourcemap::remap_mappings(map, previous, sources, names);
  // Every map here was made by the reader or by a composition, which store only indices inside
  // the map's own tables, and the chain's translations cover those: no remapping can fail
  // part-way, so the pieces need no check.
  sourcemap::sort_looked_up_lines(map, previous);
  parallel_for_index(pieces, [&](std::size_t i) {
    sourcemap::remap_piece(map, previous, sources, names, count * i / pieces,
                           count * (i + 1) / pieces);
  });
  return {};
}

std::string write_mappings(SourceMap& map) {
  const std::size_t pieces =
      piece_count(map.mapping_lines.entry_count(), kPieceEntries, kPoolMinimumEntries);
  if (pieces == 1) {
    std::string text;
    sourcemap::append_vlq_mappings(map, text);
    return text;
  }
  sourcemap::VlqPieceWriter writer(map, pieces);
  parallel_for_index(writer.piece_count(), [&writer](std::size_t i) { writer.prepare(i); });
  writer.plan();
  std::vector<std::string> texts(writer.piece_count());
  parallel_for_index(texts.size(), [&](std::size_t i) { writer.write(i, texts[i]); });
  return join(texts);
}

namespace {

/// The document of `writer`, each piece measured first, so that all are written straight into
/// the one document.
std::string write_pieces(const sourcemap::JsonPieceWriter& writer) {
  std::vector<std::size_t> offsets(writer.piece_count() + 1, 0);
  parallel_for_index(writer.piece_count(),
                     [&](std::size_t i) { offsets[i + 1] = writer.measure(i); });
  for (std::size_t i = 0; i < writer.piece_count(); ++i) offsets[i + 1] += offsets[i];
  std::string document(offsets.back(), '\0');
  parallel_for_index(writer.piece_count(),
                     [&](std::size_t i) { writer.write(i, document.data() + offsets[i]); });
  return document;
}

}  // namespace

std::string write_document(const sourcemap::EncodedMap& encoded) {
  const std::size_t pieces =
      piece_count(document_text_bytes(encoded), kPieceBytes, kDocumentPoolMinimumBytes);
  if (pieces == 1) return sourcemap::to_json(encoded);
  return write_pieces(sourcemap::JsonPieceWriter(encoded, pieces));
}

std::string write_document(sourcemap::JsonPieceWriter& writer) {
  writer.cut_into(piece_count(writer.text_bytes(), kPieceBytes, kDocumentPoolMinimumBytes));
  return write_pieces(writer);
}

}  // namespace zenvora::parallel
