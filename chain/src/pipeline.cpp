#include "zenvora/chain/pipeline.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zenvora/chain/internal/borrowed_views.h"
#include "zenvora/parallel/background_release.h"
#include "zenvora/parallel/first_failure.h"
#include "zenvora/parallel/out_of_memory.h"
#include "zenvora/parallel/piece_stages.h"
#include "zenvora/parallel/thread_pool.h"
#include "zenvora/sourcemap/compose.h"

namespace zenvora::chain {

namespace {

using sourcemap::SourceMap;
using ReadOutcome = Result<formats::VlqMap, formats::ReadFault>;

ReadOutcome take_and_read(const TakeText& take_text, std::size_t index) {
  const formats::InputText text = take_text(index);
  return formats::from_json_padded(text.data, text.length, text.capacity);
}

// A text that runs out of memory while it is taken or read leaves its slot empty, with all it
// had made released.
void read_into(const TakeText& take_text, std::size_t index, std::optional<ReadOutcome>& slot) {
  parallel::on_out_of_memory([&] { slot.emplace(take_and_read(take_text, index)); }, [] {});
}

RecordsResult read_all(std::size_t count, const TakeText& take_text, std::size_t total_bytes) {
  std::vector<std::optional<ReadOutcome>> outcomes(count);
  parallel::parallel_for_index(
      count, total_bytes, [&](std::size_t index) { read_into(take_text, index, outcomes[index]); });

  // Scanning in index order reports the lowest failing index, whatever the scheduling was.
  std::vector<formats::VlqMap> records;
  records.reserve(count);
  for (std::size_t index = 0; index < outcomes.size(); ++index) {
    if (!outcomes[index]) return parallel::BindingError::out_of_memory();
    ReadOutcome& outcome = *outcomes[index];
    if (!outcome) return parallel::BindingError::unreadable_map(index, outcome.error().describe());
    records.push_back(std::move(outcome).value());
  }
  return records;
}

/// One map per view, at the view's index; empty slots when the stage stopped on a failure.
struct BuildStageOutcome {
  std::vector<std::optional<SourceMap>> maps;
  std::optional<parallel::BindingError> failure;
};

BuildStageOutcome build_all(std::span<const parallel::VlqMapView> views) {
  BuildStageOutcome outcome;
  outcome.maps.resize(views.size());
  parallel::FirstFailure failure;
  std::size_t total_bytes = 0;
  for (const parallel::VlqMapView& view : views) {
    total_bytes += view.mappings.size();
    for (const std::string_view content : view.sources_content) total_bytes += content.size();
  }
  parallel::parallel_for_index(views.size(), total_bytes, [&](std::size_t index) {
    if (failure.stop_requested()) return;
    MapResult built = build_map(views[index]);
    if (!built.ok()) {
      failure.offer(std::move(built).error());
      return;
    }
    // A map finished after another view failed is of no use: the call fails anyway.
    if (failure.stop_requested()) return;
    outcome.maps[index] = std::move(built).value();
  });
  outcome.failure = failure.take();
  // std::mutex::try_lock may fail spuriously, so a raised flag can come without a stored error;
  // the stage has still failed and its slots are incomplete. Engine errors carry no detail, so
  // this reads exactly like a stored one.
  if (!outcome.failure && failure.stop_requested()) outcome.failure = parallel::BindingError{};
  return outcome;
}

}  // namespace

RecordsResult read_records(std::size_t count, const TakeText& take_text, std::size_t total_bytes) {
  // The stage's own lists can run out of memory too; no text is to blame then.
  return parallel::on_out_of_memory(
      [&] { return read_all(count, take_text, total_bytes); },
      []() -> RecordsResult { return parallel::BindingError::out_of_memory(); });
}

std::vector<parallel::VlqMapView> to_views(const std::vector<formats::VlqMap>& records) {
  std::vector<parallel::VlqMapView> views;
  views.reserve(records.size());
  for (const formats::VlqMap& record : records) views.push_back(to_view(record));
  return views;
}

std::vector<parallel::VlqMapView> to_views_taking_contents(std::vector<formats::VlqMap>& records) {
  std::vector<parallel::VlqMapView> views;
  views.reserve(records.size());
  for (formats::VlqMap& record : records) views.push_back(to_view_taking_contents(record));
  return views;
}

// Runs on pool threads: running out of memory is one more failure of the view.
MapResult build_map(const parallel::VlqMapView& view) {
  return parallel::catch_out_of_memory([&]() -> MapResult {
    SourceMap map{std::string{}};
    // The reader consumes its lists, so it gets fresh copies of the view's.
    sourcemap::Status status = parallel::read_map(map, view);
    if (!status.ok()) return parallel::BindingError::from_engine(std::move(status).error());
    return map;
  });
}

Result<std::vector<SourceMap>, parallel::BindingError> build_maps(
    std::span<const parallel::VlqMapView> views) {
  return parallel::catch_out_of_memory(
      [&]() -> Result<std::vector<SourceMap>, parallel::BindingError> {
        BuildStageOutcome stage = build_all(views);
        if (stage.failure) return std::move(*stage.failure);
        std::vector<SourceMap> maps;
        maps.reserve(stage.maps.size());
        for (std::optional<SourceMap>& map : stage.maps) maps.push_back(std::move(*map));
        return maps;
      });
}

MapResult compose_chain(std::vector<SourceMap> maps) {
  // The releases still pending on the pool finish while a failure to allocate unwinds.
  return parallel::catch_out_of_memory([&]() -> MapResult {
    std::vector<SourceMap*> chain;
    chain.reserve(maps.size());
    for (SourceMap& map : maps) chain.push_back(&map);
    // Each result composed so far is of no use once the next map has been composed through it;
    // it is released on the pool during the next composition rather than before it.
    parallel::BackgroundRelease done;
    sourcemap::Status status = sourcemap::compose_chain(
        chain, [&](std::size_t index) { done.release(std::move(maps[index])); },
        parallel::remap_link);
    if (!status.ok()) return parallel::BindingError::from_engine(std::move(status).error());
    return std::move(maps.front());
  });
}

MapResult merge_maps(std::span<const parallel::VlqMapView> views) {
  if (views.empty())
    return parallel::BindingError{std::string{"no map to merge"},
                                  parallel::BindingErrorKind::Internal};
  ZV_ASSIGN_OR_RETURN(auto maps, build_maps(views));
  return compose_chain(std::move(maps));
}

sourcemap::EncodedMap encode_map(SourceMap& map) {
  sourcemap::EncodedMap encoded;
  encoded.mappings = parallel::write_mappings(map);
  // Nothing below allocates, so running out of memory above leaves the map whole. The tables
  // move rather than copy: the contents alone can be megabytes, and copying them took a bundle's
  // map longer than writing its mappings, and as much memory again.
  encoded.names = std::move(map.names);
  encoded.sources = std::move(map.sources);
  encoded.sources_content = std::move(map.sources_content);
  return encoded;
}

Result<std::string, parallel::BindingError> encode_document(NativeSourceMap& record) {
  // Both writers are infallible: the mappings text is ASCII and every document field is
  // present, so neither the Utf8Encoding nor the JsonSerialization kind arises here. Only
  // memory can run out.
  return parallel::catch_out_of_memory([&]() -> Result<std::string, parallel::BindingError> {
    if (record.last_encoded) return parallel::write_document(*record.last_encoded);
    record.last_encoded = encode_map(record.map);
    // The map leaves the record only once it is encoded, so that running out of memory before
    // then leaves the record whole. Its segments, several times the size of their text, are
    // freed on the pool while the document is written.
    SourceMap map;
    std::swap(map, record.map);
    parallel::BackgroundRelease release;
    release.release(std::move(map));
    return parallel::write_document(*record.last_encoded);
  });
}

}  // namespace zenvora::chain
