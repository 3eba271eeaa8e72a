#include "trace_method.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "arguments.h"
#include "call_frame.h"
#include "js_string.h"
#include "js_values.h"
#include "read_method.h"
#include "zenvora/tree/output_json.h"
#include "zenvora/tree/trace_tree.h"

namespace zenvora::remapping {
namespace {

using binding::array_element;
using binding::array_length;
using binding::check_step;
using binding::MethodResult;
using binding::NodeApiError;
using binding::type_of;

/// The first three elements of the array `value`: a leaf's or an unread map's parts.
Result<std::array<napi_value, 3>, NodeApiError> three_parts(napi_env env, napi_value value) {
  std::array<napi_value, 3> parts{};
  for (uint32_t i = 0; i < parts.size(); ++i) {
    ZV_ASSIGN_OR_RETURN(parts[i], array_element(env, value, i));
  }
  return parts;
}

/// Reads one leaf [source, content, ignore].
Result<tree::Leaf, NodeApiError> read_leaf(napi_env env, napi_value value) {
  ZV_ASSIGN_OR_RETURN(const auto parts, three_parts(env, value));
  tree::Leaf leaf;
  ZV_ASSIGN_OR_RETURN(leaf.source, read_text(env, parts[0], "a leaf's source"));
  const napi_valuetype content_type = type_of(env, parts[1]);
  if (content_type == napi_null) {
    leaf.content.emplace(std::nullopt);
  } else if (content_type != napi_undefined) {
    ZV_ASSIGN_OR_RETURN(std::string content, read_text(env, parts[1], "a leaf's content"));
    leaf.content.emplace(std::move(content));
  }
  if (type_of(env, parts[2]) != napi_undefined) {
    bool ignore = false;
    ZV_TRY(check_step(napi_get_value_bool(env, parts[2], &ignore), "reading a leaf's ignore"));
    leaf.ignore = ignore;
  }
  return leaf;
}

Result<void, NodeApiError> read_children(napi_env env, napi_value array, tree::Tree& tree,
                                         tree::TreeMap& map) {
  ZV_ASSIGN_OR_RETURN(const uint32_t count,
                      array_length(env, array, "a map's children is not an array"));
  map.children.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    ZV_ASSIGN_OR_RETURN(napi_value value, array_element(env, array, i));
    if (type_of(env, value) == napi_number) {
      uint32_t index = 0;
      ZV_TRY(check_step(napi_get_value_uint32(env, value, &index), "reading a child index"));
      map.children.push_back({tree::Child::Kind::Map, index});
      continue;
    }
    ZV_ASSIGN_OR_RETURN(tree::Leaf leaf, read_leaf(env, value));
    map.children.push_back({tree::Child::Kind::Leaf, static_cast<uint32_t>(tree.leaves.size())});
    tree.leaves.push_back(std::move(leaf));
  }
  return {};
}

/// The tree map `value`: a document made by `read`, or a map whose read the walk left to the
/// trace, as [text, contents, mappings] (read_document's arguments), read now into `unread`.
/// A map of the second kind that fails to read is named by its index in the tree, as the
/// trace's own faults are; running out of memory names no map, as everywhere.
Result<formats::MapDocument*, NodeApiError> tree_document(
    napi_env env, napi_value value, uint32_t index,
    std::vector<std::unique_ptr<formats::MapDocument>>& unread) {
  bool is_array = false;
  napi_is_array(env, value, &is_array);
  if (!is_array) return document_of(env, value);
  ZV_ASSIGN_OR_RETURN(const auto parts, three_parts(env, value));
  auto read = read_document(env, parts[0], parts[1], parts[2]);
  if (!read) {
    NodeApiError error = std::move(read).error();
    if (error.status != static_cast<int>(napi_generic_failure)) error.map_index = index;
    return error;
  }
  unread.push_back(std::move(read).value());
  return unread.back().get();
}

/// Fills `tree` from the documents and their children lists; on failure `tree` keeps the
/// documents found so far, for the caller to release. Maps that the walk left unread are read
/// into `unread`, which owns them.
Result<void, NodeApiError> read_tree(napi_env env, napi_value documents, napi_value children,
                                     tree::Tree& tree,
                                     std::vector<std::unique_ptr<formats::MapDocument>>& unread) {
  ZV_ASSIGN_OR_RETURN(const uint32_t count,
                      array_length(env, documents, "the documents is not an array"));
  ZV_ASSIGN_OR_RETURN(const uint32_t child_lists,
                      array_length(env, children, "the children is not an array"));
  if (child_lists != count) return refused("the tree needs one children list per document");
  tree.maps.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    ZV_ASSIGN_OR_RETURN(napi_value document, array_element(env, documents, i));
    ZV_ASSIGN_OR_RETURN(napi_value list, array_element(env, children, i));
    ZV_ASSIGN_OR_RETURN(tree.maps[i].document, tree_document(env, document, i, unread));
    ZV_TRY(read_children(env, list, tree, tree.maps[i]));
  }
  return {};
}

/// The segments as flat numbers: per segment its field count, then its fields; and the segment
/// count of every generated line.
MethodResult decoded_mappings(napi_env env, const tree::TraceResult& result) {
  const sourcemap::MappingLines& lines = result.lines.mapping_lines;
  std::vector<uint32_t> fields;
  std::vector<uint32_t> per_line(
      lines.empty() ? 0 : std::size_t{result.line_runs.line_of(lines.size() - 1)} + 1, 0);
  for (std::size_t line = 0; line < lines.size(); ++line) {
    const std::span<const sourcemap::Mapping> entries = lines.entries(line);
    per_line[result.line_runs.line_of(line)] = static_cast<uint32_t>(entries.size());
    for (const sourcemap::Mapping& entry : entries) {
      if (!entry.has_original()) {
        fields.insert(fields.end(), {1, entry.generated_column});
      } else if (!entry.has_name()) {
        fields.insert(fields.end(), {4, entry.generated_column, entry.source(),
                                     entry.original_line(), entry.original_column()});
      } else {
        fields.insert(fields.end(), {5, entry.generated_column, entry.source(),
                                     entry.original_line(), entry.original_column(), entry.name()});
      }
    }
  }
  ZV_ASSIGN_OR_RETURN(napi_value fields_value, binding::uint32_array(env, fields));
  return binding::make_array(env, {fields_value, binding::uint32_array(env, per_line)});
}

constexpr napi_type_tag kTextsTag = {0x7a656e766f72612dULL, 0x72656d6170747874ULL};

/// The result's texts as kept for its JSON text.
using SharedTexts = std::shared_ptr<const tree::OutputTexts>;

void release_texts(napi_env env, void* data, void* /*hint*/) {
  auto* texts = static_cast<SharedTexts*>(data);
  int64_t unused = 0;
  napi_adjust_external_memory(env, -static_cast<int64_t>((*texts)->byte_size()), &unused);
  delete texts;
}

/// An external that holds `texts`, reported to the garbage collector by their size.
MethodResult texts_value(napi_env env, SharedTexts texts) {
  auto held = std::make_unique<SharedTexts>(std::move(texts));
  const auto size = static_cast<int64_t>((*held)->byte_size());
  napi_value external = nullptr;
  ZV_TRY(check_step(napi_create_external(env, held.get(), release_texts, nullptr, &external),
                    "making an external value"));
  held.release();
  int64_t unused = 0;
  napi_adjust_external_memory(env, size, &unused);
  ZV_TRY(check_step(napi_type_tag_object(env, external, &kTextsTag), "tagging a value"));
  return external;
}

// Below this many bytes of mappings and contents, JSON.stringify writes a result's text about as
// fast as the native writer, and keeping the native texts (a copy of every name, source and
// content, each freed when the result is collected) costs a small call more than it saves.
constexpr std::size_t kNativeJsonMinimum = std::size_t{64} << 10;

bool worth_native_json(const tree::TraceResult& result, std::size_t mappings_bytes) {
  std::size_t bytes = mappings_bytes;
  for (const std::optional<std::string_view>& content : result.contents) {
    if (bytes >= kNativeJsonMinimum) break;
    if (content) bytes += content->size();
  }
  return bytes >= kNativeJsonMinimum;
}

// From this many names, a result's names cross as one text and where each ends, which the
// JavaScript side cuts apart: a string made and stored per name through Node-API took 75 ns, a
// tenth of a chain-sized call for 4,000 names, and a slice in JavaScript takes a tenth of that.
constexpr std::size_t kJoinedNamesMinimum = 64;
// Ends are UTF-16 offsets, which are byte offsets in ASCII text; joined texts stay well below
// the length of a JavaScript string.
constexpr std::size_t kJoinedNamesMaximumBytes = std::size_t{1} << 28;

/// A result's names as they cross: an array of strings and no ends, or, for many ASCII names,
/// their texts joined into one string and a Uint32Array of where each ends.
struct NamesValue {
  MethodResult names;
  MethodResult ends;
};

NamesValue names_value(napi_env env, const std::vector<std::string_view>& names,
                       napi_value undefined) {
  const auto one_by_one = [&] { return NamesValue{binding::string_array(env, names), undefined}; };
  if (names.size() < kJoinedNamesMinimum) return one_by_one();
  std::size_t bytes = 0;
  for (const std::string_view name : names) {
    bytes += name.size();
    if (bytes > kJoinedNamesMaximumBytes || !binding::is_ascii(name)) return one_by_one();
  }
  std::string joined;
  joined.reserve(bytes);
  std::vector<uint32_t> ends;
  ends.reserve(names.size());
  for (const std::string_view name : names) {
    joined.append(name);
    ends.push_back(static_cast<uint32_t>(joined.size()));
  }
  return NamesValue{binding::js_string(env, joined, binding::kStepStringFailure),
                    binding::uint32_array(env, ends)};
}

MethodResult result_value(napi_env env, tree::TraceResult& result, bool exclude_content,
                          bool decoded) {
  ZV_ASSIGN_OR_RETURN(napi_value undefined, binding::undefined_value(env));
  MethodResult mappings = undefined;
  MethodResult texts = undefined;
  if (decoded) {
    mappings = decoded_mappings(env, result);
  } else if (std::string text = tree::mappings_text(result);
             !worth_native_json(result, text.size())) {
    // The result's toString() then writes its text with JSON.stringify.
    mappings = binding::js_string(env, text, binding::kStepStringFailure);
  } else {
    auto owned =
        std::make_shared<const tree::OutputTexts>(tree::own_texts(result, std::move(text)));
    // Read by V8 from the mappings text itself where it can be, which it then keeps (and nothing
    // else of the texts) while the string lives.
    mappings = binding::js_string_sharing(env, owned->mappings, *owned->mappings,
                                          binding::kStepStringFailure);
    texts = texts_value(env, std::move(owned));
  }
  NamesValue names = names_value(env, result.names, undefined);
  return binding::make_array(
      env, {binding::string_or_undefined(env, result.file), mappings, std::move(names.names),
            binding::string_array(env, result.sources),
            exclude_content ? undefined : binding::nullable_string_array(env, result.contents),
            binding::make_array(
                env, result.ignore_list.size(),
                [&](std::size_t i) { return binding::js_number(env, result.ignore_list[i]); }),
            texts, std::move(names.ends)});
}

void release_documents(napi_env env, tree::Tree& tree) {
  for (tree::TreeMap& map : tree.maps) {
    if (map.document != nullptr) release_document(env, *map.document);
  }
}

MethodResult json(napi_env env, napi_callback_info info) {
  ZV_ASSIGN_OR_RETURN(const auto call, call_info(env, info, 2));
  void* data = binding::tagged_external(env, call.arguments[0], kTextsTag);
  if (data == nullptr) return refused("not the texts of a result made by trace");
  bool with_contents = false;
  napi_get_value_bool(env, call.arguments[1], &with_contents);
  return binding::js_string_taking(
      env, tree::result_json(**static_cast<SharedTexts*>(data), with_contents),
      binding::kStepStringFailure);
}

MethodResult trace(napi_env env, napi_callback_info info) {
  ZV_ASSIGN_OR_RETURN(const auto call, call_info(env, info, 4));
  // Declared before the tree, which points into it, so that it goes after the tree.
  std::vector<std::unique_ptr<formats::MapDocument>> unread;
  tree::Tree tree;
  ZV_TRY(read_tree(env, call.arguments[0], call.arguments[1], tree, unread));
  bool exclude_content = false;
  bool decoded = false;
  napi_get_value_bool(env, call.arguments[2], &exclude_content);
  napi_get_value_bool(env, call.arguments[3], &decoded);

  auto result = tree::trace_tree(tree);
  MethodResult value = result ? result_value(env, result.value(), exclude_content, decoded)
                              : binding::to_node_api_error(std::move(result).error());
  // Every document is traced once: its memory goes back now, not when its value is
  // collected. The result views texts of the documents, so it goes first.
  result = parallel::BindingError{};
  // The maps read here were never counted as the garbage collector's: they go uncounted.
  for (const std::unique_ptr<formats::MapDocument>& document : unread) document->release();
  release_documents(env, tree);
  return value;
}

}  // namespace

napi_value json_method(napi_env env, napi_callback_info info) {
  return binding::run_method(env, [&] { return json(env, info); });
}

napi_value trace_method(napi_env env, napi_callback_info info) {
  return binding::run_method(env, [&] { return trace(env, info); });
}

}  // namespace zenvora::remapping
