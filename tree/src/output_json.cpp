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

/// A document's parts appended to a string as they come.
struct AppendedParts {
  std::string& out;
  void bytes(std::string_view text) { out.append(text); }
  void string(std::string_view text) { append_json_string(text, out); }
};

/// A document's parts handed to a piece writer, to be written in pieces on the pool.
struct PieceParts {
  sourcemap::JsonPieceWriter& writer;
  void bytes(std::string_view text) { writer.add_bytes(text); }
  void string(std::string_view text) {
    writer.add_bytes(R"(")");
    writer.add_escaped(text);
    writer.add_bytes(R"(")");
  }
};

/// Gives `parts` `texts` as a JSON array of strings, a missing one as null.
template <class Parts, class Texts>
void put_string_array(Parts& parts, const Texts& texts) {
  parts.bytes("[");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) parts.bytes(",");
    if constexpr (std::is_same_v<typename Texts::value_type, std::optional<std::string>>) {
      if (texts[i]) {
        parts.string(*texts[i]);
      } else {
        parts.bytes("null");
      }
    } else {
      parts.string(texts[i]);
    }
  }
  parts.bytes("]");
}

/// Gives `parts` the document of result_json in order, with `ignore_list` the ignore list's
/// JSON: the one layout that both ways of writing it follow.
template <class Parts>
void put_document(Parts& parts, const OutputTexts& texts, bool with_contents,
                  std::string_view ignore_list) {
  parts.bytes(R"({"version":3,)");
  if (texts.file) {
    parts.bytes(R"("file":)");
    parts.string(*texts.file);
    parts.bytes(",");
  }
  parts.bytes(R"("mappings":)");
  parts.string(*texts.mappings);
  parts.bytes(R"(,"names":)");
  put_string_array(parts, texts.names);
  parts.bytes(R"(,"ignoreList":)");
  parts.bytes(ignore_list);
  parts.bytes(R"(,"sources":)");
  put_string_array(parts, texts.sources);
  if (with_contents) {
    parts.bytes(R"(,"sourcesContent":)");
    put_string_array(parts, texts.contents);
  }
  parts.bytes("}");
}

}  // namespace

std::string result_json(const OutputTexts& texts, bool with_contents) {
  const std::string ignore_list = ignore_list_json(texts.ignore_list);
  const std::size_t bytes = texts.byte_size();
  // A large document, most often the sources' contents, is escaped in pieces on the pool.
  if (bytes >= parallel::kDocumentPoolMinimumBytes) {
    sourcemap::JsonPieceWriter writer;
    PieceParts parts{writer};
    put_document(parts, texts, with_contents, ignore_list);
    return parallel::write_document(writer);
  }
  const std::size_t estimate = bytes + 128 + 4 * (texts.names.size() + texts.sources.size());
  std::string out;
  // Escapes add little to real texts; one reservation nearly always holds the whole document.
  out.reserve(estimate + estimate / 16);
  AppendedParts parts{out};
  put_document(parts, texts, with_contents, ignore_list);
  return out;
}

}  // namespace zenvora::tree
