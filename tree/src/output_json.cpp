#include "zenvora/tree/output_json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "zenvora/parallel/piece_stages.h"
#include "zenvora/sourcemap/json_piece_writer.h"
#include "zenvora/sourcemap/json_writer.h"

namespace zenvora::tree {

using sourcemap::append_json_string;
using sourcemap::append_json_string_array;

std::string mappings_text(TraceResult& result) {
  std::string stored = parallel::write_mappings(result.lines);
  const std::vector<LineRuns::Run>& runs = result.line_runs.runs();
  const std::size_t stored_count = result.lines.mapping_lines.size();
  std::size_t used_runs = 0;
  while (used_runs < runs.size() && runs[used_runs].stored < stored_count) ++used_runs;
  if (used_runs == 0) return stored;
  // Each ';' of the stored text ends a stored line; before the first stored line of a run go as
  // many more as the run's lines lie further ahead than the run before it.
  const LineRuns::Run& last = runs[used_runs - 1];
  std::string out;
  out.reserve(stored.size() + (std::size_t{last.line} - last.stored));
  std::size_t copied = 0;
  std::size_t at = 0;
  std::size_t line = 0;
  std::size_t shift = 0;
  for (std::size_t k = 0; k < used_runs; ++k) {
    const LineRuns::Run& run = runs[k];
    for (; line < run.stored; ++line) at = stored.find(';', at) + 1;
    out.append(stored, copied, at - copied);
    copied = at;
    const std::size_t run_shift = std::size_t{run.line} - run.stored;
    out.append(run_shift - shift, ';');
    shift = run_shift;
  }
  out.append(stored, copied, std::string::npos);
  return out;
}

std::size_t OutputTexts::byte_size() const noexcept {
  std::size_t size = mappings->size() + (file ? file->size() : 0) + ignore_list.size() * 4;
  for (const std::string& name : names) size += name.size();
  for (const std::string& source : sources) size += source.size();
  for (const auto& content : contents) size += content ? content->size() : 0;
  return size;
}

OutputTexts own_texts(const TraceResult& result, std::string mappings) {
  OutputTexts texts;
  if (result.file) texts.file.emplace(*result.file);
  texts.mappings = std::make_shared<const std::string>(std::move(mappings));
  texts.names.assign(result.names.begin(), result.names.end());
  texts.sources.assign(result.sources.begin(), result.sources.end());
  texts.contents.reserve(result.contents.size());
  for (const auto& content : result.contents) {
    texts.contents.emplace_back(content ? std::optional<std::string>(*content) : std::nullopt);
  }
  texts.ignore_list = result.ignore_list;
  return texts;
}

namespace {

/// The ignore list as a JSON array of numbers.
std::string ignore_list_json(const std::vector<uint32_t>& ignore_list) {
  std::string out = "[";
  for (std::size_t i = 0; i < ignore_list.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.append(std::to_string(ignore_list[i]));
  }
  out.push_back(']');
  return out;
}

/// The document of result_json written on the calling thread, appended text by text.
std::string result_json_in_order(const OutputTexts& texts, bool with_contents) {
  std::size_t estimate = texts.byte_size() + 128 + 4 * (texts.names.size() + texts.sources.size());
  std::string out;
  // Escapes add little to real texts; one reservation nearly always holds the whole document.
  out.reserve(estimate + estimate / 16);
  out.append(R"({"version":3,)");
  if (texts.file) {
    out.append(R"("file":)");
    append_json_string(*texts.file, out);
    out.push_back(',');
  }
  out.append(R"("mappings":)");
  append_json_string(*texts.mappings, out);
  out.append(R"(,"names":)");
  append_json_string_array(texts.names, out);
  out.append(R"(,"ignoreList":)");
  out.append(ignore_list_json(texts.ignore_list));
  out.append(R"(,"sources":)");
  append_json_string_array(texts.sources, out);
  if (with_contents) {
    out.append(R"(,"sourcesContent":)");
    append_json_string_array(texts.contents, out);
  }
  out.push_back('}');
  return out;
}

/// Adds `text` to `writer` as a JSON string.
void add_string(sourcemap::JsonPieceWriter& writer, std::string_view text) {
  writer.add_bytes(R"(")");
  writer.add_escaped(text);
  writer.add_bytes(R"(")");
}

/// Adds `texts` to `writer` as a JSON array of strings, a missing one as null.
template <class Texts>
void add_string_array(sourcemap::JsonPieceWriter& writer, const Texts& texts) {
  writer.add_bytes("[");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) writer.add_bytes(",");
    if constexpr (std::is_same_v<typename Texts::value_type, std::optional<std::string>>) {
      if (!texts[i]) {
        writer.add_bytes("null");
        continue;
      }
      add_string(writer, *texts[i]);
    } else {
      add_string(writer, texts[i]);
    }
  }
  writer.add_bytes("]");
}

/// The document of result_json, its parts given to a piece writer and written on the pool.
std::string result_json_in_pieces(const OutputTexts& texts, bool with_contents) {
  const std::string ignore_list = ignore_list_json(texts.ignore_list);
  sourcemap::JsonPieceWriter writer;
  writer.add_bytes(R"({"version":3,)");
  if (texts.file) {
    writer.add_bytes(R"("file":)");
    add_string(writer, *texts.file);
    writer.add_bytes(",");
  }
  writer.add_bytes(R"("mappings":)");
  add_string(writer, *texts.mappings);
  writer.add_bytes(R"(,"names":)");
  add_string_array(writer, texts.names);
  writer.add_bytes(R"(,"ignoreList":)");
  writer.add_bytes(ignore_list);
  writer.add_bytes(R"(,"sources":)");
  add_string_array(writer, texts.sources);
  if (with_contents) {
    writer.add_bytes(R"(,"sourcesContent":)");
    add_string_array(writer, texts.contents);
  }
  writer.add_bytes("}");
  return parallel::write_document(writer);
}

}  // namespace

std::string result_json(const OutputTexts& texts, bool with_contents) {
  // A large document, most often the sources' contents, is escaped in pieces on the pool.
  if (texts.byte_size() < parallel::kDocumentPoolMinimumBytes) {
    return result_json_in_order(texts, with_contents);
  }
  return result_json_in_pieces(texts, with_contents);
}

}  // namespace zenvora::tree
