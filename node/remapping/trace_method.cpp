#include "trace_method.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#ifdef __wasm__
#include <emnapi.h>
#endif

#include "js_string.h"
#include "js_values.h"
#include "read_method.h"
#include "zenvora/tree/output_json.h"
#include "zenvora/tree/trace_tree.h"

namespace zenvora::remapping {
namespace {

bool array_length(napi_env env, napi_value value, uint32_t& length, const char* what) {
  bool is_array = false;
  if (napi_is_array(env, value, &is_array) != napi_ok || !is_array) {
    throw_message(env, std::string(what) + " is not an array");
    return false;
  }
  return !failed(env, napi_get_array_length(env, value, &length), "reading an array length");
}

bool element(napi_env env, napi_value array, uint32_t index, napi_value& out) {
  return !failed(env, napi_get_element(env, array, index, &out), "reading an array element");
}

napi_valuetype type_of(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  napi_typeof(env, value, &type);
  return type;
}

/// Reads one leaf [source, content, ignore].
bool read_leaf(napi_env env, napi_value value, tree::Leaf& leaf) {
  std::array<napi_value, 3> parts{};
  for (uint32_t i = 0; i < parts.size(); ++i) {
    if (!element(env, value, i, parts[i])) return false;
  }
  auto source = read_string(env, parts[0], "a leaf's source");
  if (!source) return false;
  leaf.source = std::move(*source);
  const napi_valuetype content_type = type_of(env, parts[1]);
  if (content_type == napi_null) {
    leaf.content.emplace(std::nullopt);
  } else if (content_type != napi_undefined) {
    auto content = read_string(env, parts[1], "a leaf's content");
    if (!content) return false;
    leaf.content.emplace(std::move(*content));
  }
  if (type_of(env, parts[2]) != napi_undefined) {
    bool ignore = false;
    if (failed(env, napi_get_value_bool(env, parts[2], &ignore), "reading a leaf's ignore")) {
      return false;
    }
    leaf.ignore = ignore;
  }
  return true;
}

bool read_children(napi_env env, napi_value array, tree::Tree& tree, tree::TreeMap& map) {
  uint32_t count = 0;
  if (!array_length(env, array, count, "a map's children")) return false;
  map.children.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    napi_value value = nullptr;
    if (!element(env, array, i, value)) return false;
    if (type_of(env, value) == napi_number) {
      uint32_t index = 0;
      if (failed(env, napi_get_value_uint32(env, value, &index), "reading a child index")) {
        return false;
      }
      map.children.push_back({tree::Child::Kind::Map, index});
      continue;
    }
    tree::Leaf leaf;
    if (!read_leaf(env, value, leaf)) return false;
    map.children.push_back({tree::Child::Kind::Leaf, static_cast<uint32_t>(tree.leaves.size())});
    tree.leaves.push_back(std::move(leaf));
  }
  return true;
}

bool read_tree(napi_env env, napi_value documents, napi_value children, tree::Tree& tree) {
  uint32_t count = 0;
  uint32_t child_lists = 0;
  if (!array_length(env, documents, count, "the documents") ||
      !array_length(env, children, child_lists, "the children")) {
    return false;
  }
  if (child_lists != count) {
    throw_message(env, "the tree needs one children list per document");
    return false;
  }
  tree.maps.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    napi_value document = nullptr;
    napi_value list = nullptr;
    if (!element(env, documents, i, document) || !element(env, children, i, list)) return false;
    tree.maps[i].document = document_of(env, document);
    if (tree.maps[i].document == nullptr || !read_children(env, list, tree, tree.maps[i])) {
      return false;
    }
  }
  return true;
}

napi_value throw_tree_error(napi_env env, const parallel::BindingError& error) {
  if (error.is_out_of_memory()) return throw_out_of_memory(env);
  napi_value message = make_string(env, error.reason());
  if (message == nullptr) return nullptr;
  napi_value thrown = nullptr;
  napi_value index = nullptr;
  if (failed(env, napi_create_error(env, nullptr, message, &thrown), "making an error") ||
      failed(env,
             napi_create_uint32(env, static_cast<uint32_t>(error.map_index.value_or(0)), &index),
             "making a number") ||
      failed(env, napi_set_named_property(env, thrown, "mapIndex", index), "naming the map")) {
    return nullptr;
  }
  napi_throw(env, thrown);
  return nullptr;
}

napi_value string_array(napi_env env, const std::vector<std::string_view>& texts) {
  return make_array(env, texts.size(), [&](std::size_t i) { return make_string(env, texts[i]); });
}

napi_value number_array(napi_env env, const std::vector<uint32_t>& numbers) {
  return make_array(env, numbers.size(), [&](std::size_t i) {
    napi_value number = nullptr;
    return failed(env, napi_create_uint32(env, numbers[i], &number), "making a number") ? nullptr
                                                                                        : number;
  });
}

napi_value uint32_array(napi_env env, const std::vector<uint32_t>& values) {
  void* data = nullptr;
  napi_value buffer = nullptr;
  napi_value array = nullptr;
  if (failed(env, napi_create_arraybuffer(env, values.size() * sizeof(uint32_t), &data, &buffer),
             "making an ArrayBuffer") ||
      failed(env, napi_create_typedarray(env, napi_uint32_array, values.size(), buffer, 0, &array),
             "making a Uint32Array")) {
    return nullptr;
  }
  if (!values.empty()) std::memcpy(data, values.data(), values.size() * sizeof(uint32_t));
#ifdef __wasm__
  // emnapi's ArrayBuffer is JavaScript's own memory, apart from the module's: the bytes written
  // at `data` are copied over.
  if (!values.empty() && failed(env, emnapi_sync_memory(env, false, &buffer, 0, NAPI_AUTO_LENGTH),
                                "copying to an ArrayBuffer")) {
    return nullptr;
  }
#endif
  return array;
}

/// The segments as flat numbers: per segment its field count, then its fields; and the segment
/// count of every generated line.
napi_value decoded_mappings(napi_env env, const tree::RemapResult& result) {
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
  napi_value fields_value = uint32_array(env, fields);
  napi_value lines_value = fields_value == nullptr ? nullptr : uint32_array(env, per_line);
  return make_array(env, {fields_value, lines_value});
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
napi_value texts_value(napi_env env, SharedTexts texts) {
  auto held = std::make_unique<SharedTexts>(std::move(texts));
  const auto size = static_cast<int64_t>((*held)->byte_size());
  napi_value external = nullptr;
  if (failed(env, napi_create_external(env, held.get(), release_texts, nullptr, &external),
             "making an external value")) {
    return nullptr;
  }
  held.release();
  int64_t unused = 0;
  napi_adjust_external_memory(env, size, &unused);
  if (failed(env, napi_type_tag_object(env, external, &kTextsTag), "tagging a value")) {
    return nullptr;
  }
  return external;
}

/// The mappings string of `texts`, read by V8 from the mappings text itself where it can be, which
/// it then keeps (and nothing else of the texts) while the string lives.
napi_value mappings_string(napi_env env, const SharedTexts& texts) {
  napi_value value = nullptr;
  if (failed(env,
             binding::create_ascii_string_sharing(env, texts->mappings, *texts->mappings, &value),
             "making a string")) {
    return nullptr;
  }
  return value;
}

napi_value result_value(napi_env env, tree::RemapResult& result, bool exclude_content,
                        bool decoded) {
  napi_value undefined = nullptr;
  napi_get_undefined(env, &undefined);
  napi_value mappings = nullptr;
  napi_value texts = undefined;
  if (decoded) {
    mappings = decoded_mappings(env, result);
  } else {
    auto owned = std::make_shared<const tree::OutputTexts>(
        tree::own_texts(result, tree::mappings_text(result)));
    mappings = mappings_string(env, owned);
    texts = texts_value(env, std::move(owned));
  }
  return make_array(env, {optional_string(env, result.file), mappings,
                          string_array(env, result.names), string_array(env, result.sources),
                          exclude_content ? undefined : nullable_strings(env, result.contents),
                          number_array(env, result.ignore_list), texts});
}

void release_documents(napi_env env, tree::Tree& tree) {
  for (tree::TreeMap& map : tree.maps) {
    if (map.document != nullptr) release_document(env, *map.document);
  }
}

}  // namespace

napi_value json_method(napi_env env, napi_callback_info info) {
  return run_method(env, [&]() -> napi_value {
    std::size_t argc = 2;
    std::array<napi_value, 2> argv{};
    if (failed(env, napi_get_cb_info(env, info, &argc, argv.data(), nullptr, nullptr),
               "reading the arguments")) {
      return nullptr;
    }
    bool tagged = false;
    void* data = nullptr;
    if (napi_check_object_type_tag(env, argv[0], &kTextsTag, &tagged) != napi_ok || !tagged ||
        napi_get_value_external(env, argv[0], &data) != napi_ok) {
      return throw_message(env, "not the texts of a result made by trace");
    }
    bool with_contents = false;
    napi_get_value_bool(env, argv[1], &with_contents);
    napi_value json = nullptr;
    if (failed(env,
               binding::create_string_taking(
                   env, tree::result_json(**static_cast<SharedTexts*>(data), with_contents), &json),
               "making a string")) {
      return nullptr;
    }
    return json;
  });
}

napi_value trace_method(napi_env env, napi_callback_info info) {
  return run_method(env, [&]() -> napi_value {
    std::size_t argc = 4;
    std::array<napi_value, 4> argv{};
    if (failed(env, napi_get_cb_info(env, info, &argc, argv.data(), nullptr, nullptr),
               "reading the arguments")) {
      return nullptr;
    }
    tree::Tree tree;
    if (!read_tree(env, argv[0], argv[1], tree)) return nullptr;
    bool exclude_content = false;
    bool decoded = false;
    napi_get_value_bool(env, argv[2], &exclude_content);
    napi_get_value_bool(env, argv[3], &decoded);

    auto result = tree::remap_tree(tree);
    napi_value value = result ? result_value(env, result.value(), exclude_content, decoded)
                              : throw_tree_error(env, result.error());
    // Every document is traced once: its memory goes back now, not when its value is
    // collected. The result views texts of the documents, so it goes first.
    result = parallel::BindingError{};
    release_documents(env, tree);
    return value;
  });
}

}  // namespace zenvora::remapping
