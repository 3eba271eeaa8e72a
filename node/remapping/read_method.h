#pragma once

#include <node_api.h>

#include <memory>

#include "node_api_error.h"
#include "zenvora/formats/map_document.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::remapping {

/// The tag that marks an external made by `read`, so that `trace` takes no other.
inline constexpr napi_type_tag kDocumentTag = {0x7a656e766f72612dULL, 0x72656d6170646f63ULL};

/// `read(text)`: parses one map text and returns [document, isIndexMap, groups], each group
/// [sourceRoot or undefined, sources (string or null each)], for the loader walk. Throws an
/// Error saying what is wrong with the text.
napi_value read_method(napi_env env, napi_callback_info info);

/// Reads one map as `read` does, from its JSON text and, when given apart from it (else
/// undefined), its contents and its mappings, without handing the document to JavaScript.
Result<std::unique_ptr<formats::MapDocument>, binding::NodeApiError> read_document(
    napi_env env, napi_value text, napi_value contents, napi_value mappings);

/// The document behind an external made by `read` and not yet traced; refused otherwise.
Result<formats::MapDocument*, binding::NodeApiError> document_of(napi_env env, napi_value value);

/// Takes a document's memory back from the garbage collector's account.
void forget_document_memory(napi_env env, const formats::MapDocument& document);

/// Releases `document` now, with its memory taken back from the account, unless it was
/// released before.
void release_document(napi_env env, formats::MapDocument& document);

/// `release(documents)`: releases every document made by `read` in the array that is not
/// released yet, as a walk that fails does with what it has read.
napi_value release_method(napi_env env, napi_callback_info info);

}  // namespace zenvora::remapping
