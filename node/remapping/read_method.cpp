#include "read_method.h"

#include <memory>
#include <string_view>

#include "js_values.h"

namespace zenvora::remapping {
namespace {

void release_document(napi_env /*env*/, void* data, void* /*hint*/) {
  delete static_cast<remap::MapDocument*>(data);
}

napi_value optional_string(napi_env env, std::optional<std::string_view> text) {
  if (text) return make_string(env, *text);
  napi_value undefined = nullptr;
  napi_get_undefined(env, &undefined);
  return undefined;
}

napi_value group_value(napi_env env, const remap::SourceGroup& group) {
  napi_value sources = nullptr;
  if (failed(env, napi_create_array_with_length(env, group.sources.size(), &sources),
             "making an array")) {
    return nullptr;
  }
  for (std::size_t i = 0; i < group.sources.size(); ++i) {
    napi_value source = nullptr;
    if (group.sources[i]) {
      source = make_string(env, *group.sources[i]);
    } else {
      napi_get_null(env, &source);
    }
    if (source == nullptr ||
        failed(env, napi_set_element(env, sources, static_cast<uint32_t>(i), source),
               "filling an array")) {
      return nullptr;
    }
  }
  napi_value pair = nullptr;
  napi_value root = optional_string(env, group.source_root);
  if (root == nullptr ||
      failed(env, napi_create_array_with_length(env, 2, &pair), "making an array") ||
      failed(env, napi_set_element(env, pair, 0, root), "filling an array") ||
      failed(env, napi_set_element(env, pair, 1, sources), "filling an array")) {
    return nullptr;
  }
  return pair;
}

napi_value groups_value(napi_env env, const remap::MapDocument& document) {
  const auto& groups = document.source_groups();
  napi_value array = nullptr;
  if (failed(env, napi_create_array_with_length(env, groups.size(), &array), "making an array")) {
    return nullptr;
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    napi_value group = group_value(env, groups[i]);
    if (group == nullptr ||
        failed(env, napi_set_element(env, array, static_cast<uint32_t>(i), group),
               "filling an array")) {
      return nullptr;
    }
  }
  return array;
}

}  // namespace

napi_value read_method(napi_env env, napi_callback_info info) {
  std::size_t argc = 1;
  napi_value argument = nullptr;
  if (failed(env, napi_get_cb_info(env, info, &argc, &argument, nullptr, nullptr),
             "reading the arguments")) {
    return nullptr;
  }
  auto text = read_utf8(env, argument, simdjson::SIMDJSON_PADDING, "the map");
  if (!text) return nullptr;
  auto read =
      remap::MapDocument::read(std::string_view(text->bytes.get(), text->size), text->capacity);
  if (!read) return throw_message(env, read.error());
  text.reset();
  std::unique_ptr<remap::MapDocument> document = std::move(read).value();

  napi_value groups = groups_value(env, *document);
  if (groups == nullptr) return nullptr;
  napi_value is_index = nullptr;
  napi_get_boolean(env, document->is_index_map(), &is_index);
  napi_value external = nullptr;
  if (failed(env, napi_create_external(env, document.get(), release_document, nullptr, &external),
             "making an external value")) {
    return nullptr;
  }
  document.release();
  if (failed(env, napi_type_tag_object(env, external, &kDocumentTag), "tagging a value")) {
    return nullptr;
  }
  napi_value result = nullptr;
  if (failed(env, napi_create_array_with_length(env, 3, &result), "making an array") ||
      failed(env, napi_set_element(env, result, 0, external), "filling an array") ||
      failed(env, napi_set_element(env, result, 1, is_index), "filling an array") ||
      failed(env, napi_set_element(env, result, 2, groups), "filling an array")) {
    return nullptr;
  }
  return result;
}

const remap::MapDocument* document_of(napi_env env, napi_value value) {
  bool tagged = false;
  if (napi_check_object_type_tag(env, value, &kDocumentTag, &tagged) != napi_ok || !tagged) {
    throw_message(env, "a tree map is not a document made by read");
    return nullptr;
  }
  void* data = nullptr;
  if (failed(env, napi_get_value_external(env, value, &data), "reading an external value")) {
    return nullptr;
  }
  return static_cast<const remap::MapDocument*>(data);
}

}  // namespace zenvora::remapping
