#include "read_method.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "js_values.h"

namespace zenvora::remapping {
namespace {

void finalize_document(napi_env env, void* data, void* /*hint*/) {
  auto* document = static_cast<formats::MapDocument*>(data);
  if (!document->is_released()) forget_document_memory(env, *document);
  delete document;
}

napi_value group_value(napi_env env, const formats::SourceGroup& group) {
  napi_value sources = nullable_strings(env, group.sources);
  if (sources == nullptr) return nullptr;
  return make_array(env, {optional_string(env, group.source_root), sources});
}

/// The contents given beside a map's text: an array whose string elements are contents and
/// whose other elements are none; nothing, with an exception pending, when it cannot be read.
std::optional<std::vector<std::optional<std::string>>> given_contents(napi_env env,
                                                                      napi_value array) {
  uint32_t count = 0;
  bool is_array = false;
  if (napi_is_array(env, array, &is_array) != napi_ok || !is_array ||
      failed(env, napi_get_array_length(env, array, &count), "reading an array length")) {
    throw_message(env, "the contents are not an array");
    return std::nullopt;
  }
  std::vector<std::optional<std::string>> contents(count);
  for (uint32_t i = 0; i < count; ++i) {
    napi_value element = nullptr;
    napi_valuetype type = napi_undefined;
    if (failed(env, napi_get_element(env, array, i, &element), "reading an array element") ||
        failed(env, napi_typeof(env, element, &type), "reading a type")) {
      return std::nullopt;
    }
    if (type != napi_string) continue;
    auto content = read_string(env, element, "a content");
    if (!content) return std::nullopt;
    contents[i] = std::move(*content);
  }
  return contents;
}

}  // namespace

napi_value read_method(napi_env env, napi_callback_info info) {
  return run_method(env, [&]() -> napi_value {
    std::size_t argc = 3;
    napi_value arguments[3] = {nullptr, nullptr, nullptr};
    if (failed(env, napi_get_cb_info(env, info, &argc, arguments, nullptr, nullptr),
               "reading the arguments")) {
      return nullptr;
    }
    napi_value argument = arguments[0];
    if (argument == nullptr) napi_get_undefined(env, &argument);
    std::optional<std::vector<std::optional<std::string>>> contents;
    if (argc > 1 && arguments[1] != nullptr) {
      napi_valuetype type = napi_undefined;
      napi_typeof(env, arguments[1], &type);
      if (type != napi_undefined) {
        contents = given_contents(env, arguments[1]);
        if (!contents) return nullptr;
      }
    }
    std::optional<std::string> mappings;
    if (argc > 2 && arguments[2] != nullptr) {
      napi_valuetype type = napi_undefined;
      napi_typeof(env, arguments[2], &type);
      bool is_typed_array = false;
      napi_is_typedarray(env, arguments[2], &is_typed_array);
      if (is_typed_array) {
        // VLQ text as bytes, written by the entry from decoded mappings: no string between.
        napi_typedarray_type kind = napi_uint8_array;
        std::size_t length = 0;
        void* data = nullptr;
        if (failed(env,
                   napi_get_typedarray_info(env, arguments[2], &kind, &length, &data, nullptr,
                                            nullptr),
                   "reading a typed array")) {
          return nullptr;
        }
        if (kind != napi_uint8_array) return throw_message(env, "the mappings are not bytes");
        mappings.emplace();
        if (length > 0) mappings->assign(static_cast<const char*>(data), length);
      } else if (type != napi_undefined) {
        mappings = read_string(env, arguments[2], "the mappings");
        if (!mappings) return nullptr;
      }
    }
    auto text = read_utf8(env, argument, simdjson::SIMDJSON_PADDING, "the map");
    if (!text) return nullptr;
    auto read =
        formats::MapDocument::read(std::string_view(text->bytes.get(), text->size), text->capacity);
    if (!read) {
      if (read.error().is_out_of_memory()) return throw_out_of_memory(env);
      return throw_message(env, read.error().reason());
    }
    text.reset();
    std::unique_ptr<formats::MapDocument> document = std::move(read).value();
    if ((contents || mappings) && document->is_index_map()) {
      return throw_message(env, "an index map takes no contents or mappings apart");
    }
    if (contents) document->set_contents(std::move(*contents));
    if (mappings) document->set_mappings(std::move(*mappings));

    const auto& source_groups = document->source_groups();
    napi_value groups = make_array(env, source_groups.size(), [&](std::size_t i) {
      return group_value(env, source_groups[i]);
    });
    if (groups == nullptr) return nullptr;
    napi_value is_index = nullptr;
    napi_get_boolean(env, document->is_index_map(), &is_index);
    napi_value external = nullptr;
    if (failed(env,
               napi_create_external(env, document.get(), finalize_document, nullptr, &external),
               "making an external value")) {
      return nullptr;
    }
    formats::MapDocument* held = document.release();
    // Reported from now until the document is released, by trace, release or the finalizer.
    int64_t unused = 0;
    napi_adjust_external_memory(env, static_cast<int64_t>(held->memory_size()), &unused);
    if (failed(env, napi_type_tag_object(env, external, &kDocumentTag), "tagging a value")) {
      return nullptr;
    }
    return make_array(env, {external, is_index, groups});
  });
}

void forget_document_memory(napi_env env, const formats::MapDocument& document) {
  int64_t unused = 0;
  napi_adjust_external_memory(env, -static_cast<int64_t>(document.memory_size()), &unused);
}

void release_document(napi_env env, formats::MapDocument& document) {
  if (document.is_released()) return;
  forget_document_memory(env, document);
  document.release();
}

napi_value release_method(napi_env env, napi_callback_info info) {
  return run_method(env, [&]() -> napi_value {
    napi_value documents = nullptr;
    if (!first_argument(env, info, documents)) return nullptr;
    uint32_t count = 0;
    bool is_array = false;
    if (napi_is_array(env, documents, &is_array) != napi_ok || !is_array ||
        failed(env, napi_get_array_length(env, documents, &count), "reading an array length")) {
      return throw_message(env, "release takes an array of documents made by read");
    }
    for (uint32_t i = 0; i < count; ++i) {
      napi_value value = nullptr;
      bool tagged = false;
      void* data = nullptr;
      if (failed(env, napi_get_element(env, documents, i, &value), "reading an array element")) {
        return nullptr;
      }
      // Anything else in the array is left alone: the walk hands over what it has read so far.
      if (napi_check_object_type_tag(env, value, &kDocumentTag, &tagged) != napi_ok || !tagged ||
          napi_get_value_external(env, value, &data) != napi_ok) {
        continue;
      }
      release_document(env, *static_cast<formats::MapDocument*>(data));
    }
    napi_value undefined = nullptr;
    napi_get_undefined(env, &undefined);
    return undefined;
  });
}

formats::MapDocument* document_of(napi_env env, napi_value value) {
  bool tagged = false;
  if (napi_check_object_type_tag(env, value, &kDocumentTag, &tagged) != napi_ok || !tagged) {
    throw_message(env, "a tree map is not a document made by read");
    return nullptr;
  }
  void* data = nullptr;
  if (failed(env, napi_get_value_external(env, value, &data), "reading an external value")) {
    return nullptr;
  }
  auto* document = static_cast<formats::MapDocument*>(data);
  if (document->is_released()) {
    throw_message(env, "a tree map was traced before: read it again");
    return nullptr;
  }
  return document;
}

}  // namespace zenvora::remapping
