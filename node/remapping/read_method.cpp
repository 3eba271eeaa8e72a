/*
 * Parses source maps into native documents that JavaScript holds as tagged externals, and frees
 * them early or at collection. A document is completed by `read_document`, then counted as
 * external memory and handed over by `document_value`. From then on the external owns the object,
 * while its contents can be released sooner through `release_document`. The released state is
 * shared by the finalizer, `release` and `document_of`: it keeps the memory from being taken off
 * the account twice and a spent document from being used again.
 */
#include "read_method.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "arguments.h"
#include "call_frame.h"
#include "js_string.h"
#include "js_values.h"

namespace zenvora::remapping {
namespace {

using binding::MethodResult;
using binding::NodeApiError;
using binding::type_of;

// Runs when the external is collected. A document released earlier has left the account already,
// so only one still unreleased is subtracted here; the object itself is deleted in both cases.
void finalize_document(napi_env env, void* data, void* /*hint*/) {
  auto* document = static_cast<formats::MapDocument*>(data);
  if (!document->is_released()) forget_document_memory(env, *document);
  delete document;
}

// A group with root "src" and the sources "a.js" and none becomes ["src", ["a.js", null]].
MethodResult group_value(napi_env env, const formats::SourceGroup& group) {
  return binding::make_array(env, {binding::string_or_undefined(env, group.source_root),
                                   binding::nullable_string_array(env, group.sources)});
}

/// The contents given beside a map's text: an array whose string elements are contents and
/// whose other elements are none.
Result<std::vector<std::optional<std::string>>, NodeApiError> given_contents(napi_env env,
                                                                             napi_value array) {
  constexpr std::string_view kNotArray = "the contents are not an array";
  ZV_ASSIGN_OR_RETURN(const uint32_t count, binding::array_length(env, array, kNotArray));
  std::vector<std::optional<std::string>> contents(count);
  for (uint32_t i = 0; i < contents.size(); ++i) {
    ZV_ASSIGN_OR_RETURN(napi_value element, binding::array_element(env, array, i));
    // The slot keeps its initial empty optional, so positions still match the sources: ["x", null,
    // 7] gives "x", none, none.
    if (type_of(env, element) != napi_string) continue;
    ZV_ASSIGN_OR_RETURN(contents[i], read_text(env, element, "a content"));
  }
  return contents;
}

/// The mappings given beside a map's text: VLQ text as bytes, written by the entry from decoded
/// mappings (no string between), or as a string; none when undefined.
Result<std::optional<std::string>, NodeApiError> given_mappings(napi_env env, napi_value value) {
  bool is_typed_array = false;
  napi_is_typedarray(env, value, &is_typed_array);
  if (!is_typed_array) {
    if (type_of(env, value) == napi_undefined) return std::optional<std::string>{};
    ZV_ASSIGN_OR_RETURN(std::string text, read_text(env, value, "the mappings"));
    return std::optional<std::string>(std::move(text));
  }
  napi_typedarray_type kind = napi_uint8_array;
  std::size_t length = 0;
  void* data = nullptr;
  ZV_TRY(binding::check_step(
      napi_get_typedarray_info(env, value, &kind, &length, &data, nullptr, nullptr),
      "reading a typed array"));
  // Checked before `length` is used, since it counts elements and equals the byte count only for
  // one-byte kinds.
  if (kind != napi_uint8_array) return refused("the mappings are not bytes");
  // Engaged from the start, so an empty array means mappings that are given but empty, unlike
  // undefined, which means none. The bytes are copied, so later writes to the array do not reach
  // the document.
  std::optional<std::string> mappings(std::in_place);
  if (length > 0) mappings->assign(static_cast<const char*>(data), length);
  return mappings;
}

/// `document` handed to JavaScript as a tagged external, reported to V8 as external memory from
/// now until it is released, by trace, release or the finalizer.
MethodResult document_value(napi_env env, std::unique_ptr<formats::MapDocument> document) {
  napi_value external = nullptr;
  ZV_TRY(binding::check_step(
      napi_create_external(env, document.get(), finalize_document, nullptr, &external),
      "making an external value"));
  // Ownership passes only after the external exists; had its creation failed, the unique_ptr would
  // still free the document.
  formats::MapDocument* held = document.release();
  int64_t unused = 0;
  // Counted before tagging: if the tag fails, the finalizer still runs for the external and
  // subtracts this same size.
  napi_adjust_external_memory(env, static_cast<int64_t>(held->memory_size()), &unused);
  ZV_TRY(
      binding::check_step(napi_type_tag_object(env, external, &kDocumentTag), "tagging a value"));
  return external;
}

MethodResult read(napi_env env, napi_callback_info info) {
  ZV_ASSIGN_OR_RETURN(const auto call, call_info(env, info, 3));
  ZV_ASSIGN_OR_RETURN(std::unique_ptr<formats::MapDocument> document,
                      read_document(env, call.arguments[0], call.arguments[1], call.arguments[2]));
  const auto& source_groups = document->source_groups();
  // The groups and the index flag are taken while `document` still owns the map, as the move in
  // the last statement leaves it null. If making them fails, the document is freed without ever
  // having been counted.
  ZV_ASSIGN_OR_RETURN(napi_value groups,
                      binding::make_array(env, source_groups.size(), [&](std::size_t i) {
                        return group_value(env, source_groups[i]);
                      }));
  napi_value is_index = nullptr;
  napi_get_boolean(env, document->is_index_map(), &is_index);
  return binding::make_array(env, {document_value(env, std::move(document)), is_index, groups});
}

MethodResult release(napi_env env, napi_callback_info info) {
  ZV_ASSIGN_OR_RETURN(const auto call, call_info(env, info, 1));
  constexpr std::string_view kNotArray = "release takes an array of documents made by read";
  ZV_ASSIGN_OR_RETURN(const uint32_t count, binding::array_length(env, call.argument(), kNotArray));
  // A document listed twice is released once, since `release_document` skips it the second time.
  // An element that cannot be fetched ends the loop, with the earlier ones already released.
  for (uint32_t i = 0; i < count; ++i) {
    ZV_ASSIGN_OR_RETURN(napi_value value, binding::array_element(env, call.argument(), i));
    // Anything else in the array is left alone: the walk hands over what it has read so far.
    void* data = binding::tagged_external(env, value, kDocumentTag);
    if (data != nullptr) release_document(env, *static_cast<formats::MapDocument*>(data));
  }
  return binding::undefined_value(env);
}

}  // namespace

Result<std::unique_ptr<formats::MapDocument>, binding::NodeApiError> read_document(
    napi_env env, napi_value text_value, napi_value contents_value, napi_value mappings_value) {
  // The outer optional tells whether contents were given at all, the inner ones whether each
  // source has any.
  std::optional<std::vector<std::optional<std::string>>> contents;
  if (type_of(env, contents_value) != napi_undefined) {
    ZV_ASSIGN_OR_RETURN(contents, given_contents(env, contents_value));
  }
  ZV_ASSIGN_OR_RETURN(std::optional<std::string> mappings, given_mappings(env, mappings_value));
  // Every character is kept, U+0000 included, as @jridgewell/remapping keeps it.
  auto text =
      binding::read_utf8(env, text_value, formats::kJsonPadding, binding::NulCharacter::kKept);
  if (!text) return refused("the map is not a string");
  auto read = formats::MapDocument::read(std::string_view(text.value().data, text.value().length),
                                         text.value().capacity);
  if (!read) return binding::to_node_api_error(std::move(read).error());
  // Frees the JSON text's buffer now instead of at the return; nothing below may read it.
  text = formats::InputText{};
  std::unique_ptr<formats::MapDocument> document = std::move(read).value();
  // Known only once the text is parsed. Even an empty contents array or empty mappings count as
  // given and are refused for an index map.
  if ((contents || mappings) && document->is_index_map()) {
    return refused("an index map takes no contents or mappings apart");
  }
  // Set before the document is handed out, so that the size `document_value` reports is that of
  // the completed document.
  if (contents) document->set_contents(std::move(*contents));
  if (mappings) document->set_mappings(std::move(*mappings));
  return document;
}

napi_value read_method(napi_env env, napi_callback_info info) {
  return binding::run_method(env, [&] { return read(env, info); });
}

napi_value release_method(napi_env env, napi_callback_info info) {
  return binding::run_method(env, [&] { return release(env, info); });
}

// The size is asked anew, so it must still equal what was added: call this before releasing the
// document. The cast comes before the minus because negating an unsigned size would wrap; 1000
// bytes give -1000.
void forget_document_memory(napi_env env, const formats::MapDocument& document) {
  int64_t unused = 0;
  napi_adjust_external_memory(env, -static_cast<int64_t>(document.memory_size()), &unused);
}

// The object outlives this call, since its external still points to it; only the finalizer deletes
// it.
void release_document(napi_env env, formats::MapDocument& document) {
  if (document.is_released()) return;
  forget_document_memory(env, document);
  document.release();
}

// The pointer is borrowed from the external, so `value` must stay reachable while it is used. A
// released document still carries its tag, which is why the released state is tested separately.
Result<formats::MapDocument*, NodeApiError> document_of(napi_env env, napi_value value) {
  void* data = binding::tagged_external(env, value, kDocumentTag);
  if (data == nullptr) return refused("a tree map is not a document made by read");
  auto* document = static_cast<formats::MapDocument*>(data);
  if (document->is_released()) return refused("a tree map was traced before: read it again");
  return document;
}

}  // namespace zenvora::remapping
