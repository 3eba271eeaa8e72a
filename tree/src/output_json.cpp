#include "zenvora/tree/output_json.h"

#include <string_view>

#include "zenvora/parallel/piece_stages.h"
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

std::string result_json(const OutputTexts& texts, bool with_contents) {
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
  out.append(R"(,"ignoreList":[)");
  for (std::size_t i = 0; i < texts.ignore_list.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.append(std::to_string(texts.ignore_list[i]));
  }
  out.append(R"(],"sources":)");
  append_json_string_array(texts.sources, out);
  if (with_contents) {
    out.append(R"(,"sourcesContent":)");
    append_json_string_array(texts.contents, out);
  }
  out.push_back('}');
  return out;
}

}  // namespace zenvora::tree
