#pragma once

#include <node_api.h>

namespace zenvora::remapping {

/// `trace(documents, children, excludeContent, decodedMappings)`: composes the tree whose maps
/// are `documents` (externals made by `read`, the root first, in the order the loader walk met
/// them) and whose `children[i]` lists, per source slot of map i, either the index of a map or a
/// leaf [source, content, ignore] (content and ignore undefined when the loader set none).
/// Returns [file, mappings, names, sources, sourcesContent, ignoreList, texts]; with
/// decodedMappings, mappings is [fields, segmentsPerLine] as Uint32Arrays, each segment its
/// field count and fields, and texts is undefined; otherwise texts is an external for `json`.
/// A failure throws an Error whose `mapIndex` names the map at fault.
napi_value trace_method(napi_env env, napi_callback_info info);

/// `json(texts, withContents)`: the JSON text of a result from the texts that `trace` gave.
napi_value json_method(napi_env env, napi_callback_info info);

}  // namespace zenvora::remapping
