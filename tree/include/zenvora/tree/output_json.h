#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zenvora/tree/trace_tree.h"

namespace zenvora::tree {

/// The texts of a composed map, owned, kept beside the JavaScript result so that its JSON text
/// can be written natively later without the tree.
struct OutputTexts {
  std::optional<std::string> file;
  /// Shared, so that a JavaScript string can read it where it is and outlive the rest.
  std::shared_ptr<const std::string> mappings = std::make_shared<const std::string>();
  std::vector<std::string> names;
  std::vector<std::string> sources;
  std::vector<std::optional<std::string>> contents;
  std::vector<uint32_t> ignore_list;

  /// The bytes the texts hold, as reported to the garbage collector.
  std::size_t byte_size() const noexcept;
};

/// The VLQ mappings text of `result` (whose lines it may sort), with every generated line, the
/// empty lines between runs of stored lines included.
std::string mappings_text(TraceResult& result);

/// Copies the texts of `result`, with `mappings` its VLQ mappings text.
OutputTexts own_texts(const TraceResult& result, std::string mappings);

/// The JSON text that JSON.stringify gives for the result object: keys version, file (when
/// present), mappings, names, ignoreList, sources and, with `with_contents`, sourcesContent.
std::string result_json(const OutputTexts& texts, bool with_contents);

}  // namespace zenvora::tree
