'use strict';
// What the remapping entry takes as a map: its JSON text, a map object (encoded or decoded
// mappings, or sections), or a `TraceMap` of @jridgewell/trace-mapping, which the peer takes
// as it is. The package is not loaded for that: a TraceMap is known, as trace-mapping itself
// knows one, by its `_decodedMemo`, and its mappings are read from the two fields that
// trace-mapping's public `encodedMappings` and `decodedMappings` return.

/**
 * The map `map` as { text, resolvedSources }: the JSON text to read, and for a TraceMap the
 * sources it resolved when it was made, which the peer hands to the loader without resolving
 * them again (undefined for every other input, whose sources are resolved by the walk).
 */
function mapInput(map) {
  if (typeof map === 'string') return { text: map, resolvedSources: undefined };
  if (map === null || typeof map !== 'object') {
    throw new Error('not a source map: give an object or a JSON string');
  }
  if (!map._decodedMemo) return { text: JSON.stringify(map), resolvedSources: undefined };
  return traceMapInput(map);
}

function traceMapInput(map) {
  // `encodedMappings(map)` is `_encoded`, else the encoding of `_decoded`; `decodedMappings`
  // the reverse. Either field holds the whole mappings, already sorted as the TraceMap traces
  // them; the text is handed over as it is, so that it is not decoded here.
  const mappings = typeof map._encoded === 'string' ? map._encoded : map._decoded;
  if (!Array.isArray(map.resolvedSources) || (typeof mappings !== 'string' && !Array.isArray(mappings))) {
    throw new Error('not a source map: a TraceMap without resolvedSources or mappings');
  }
  const fields = {
    version: map.version,
    file: map.file,
    names: map.names,
    sources: map.resolvedSources,
    sourcesContent: map.sourcesContent,
    // A TraceMap has already taken x_google_ignoreList into ignoreList.
    ignoreList: map.ignoreList,
    mappings,
  };
  return { text: JSON.stringify(fields), resolvedSources: map.resolvedSources };
}

module.exports = { mapInput };
