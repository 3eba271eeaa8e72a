'use strict';
// What the remapping entry takes as a map: its JSON text, a map object (encoded or decoded
// mappings, or sections), or a `TraceMap` of @jridgewell/trace-mapping, which the peer takes
// as it is. The package is not loaded for that: a TraceMap is known, as trace-mapping itself
// knows one, by its `_decodedMemo`, and its mappings are read from the two fields that
// trace-mapping's public `encodedMappings` and `decodedMappings` return.

/**
 * The map `map` as { text, contents, mappings, asRead, resolvedSources }: the JSON text to read
 * with what goes beside it (see objectText), and for a TraceMap the sources it resolved when it
 * was made, which the peer hands to the loader without resolving them again (undefined for every
 * other input, whose sources are resolved by the walk).
 */
function mapInput(map) {
  if (typeof map === 'string') return inputOf(map, undefined, undefined, undefined, undefined);
  if (map === null || typeof map !== 'object') {
    throw new Error('not a source map: give an object or a JSON string');
  }
  if (!map._decodedMemo) return objectText(map, map.mappings, undefined);
  return traceMapInput(map);
}

/** The one shape of every input, so that the walk's reads of it stay monomorphic. */
function inputOf(text, contents, mappings, asRead, resolvedSources) {
  return { text, contents, mappings, asRead, resolvedSources };
}

/**
 * Map object `map` with `mappings` as its mappings, as mapInput gives it, with
 * `resolvedSources` as they are: its JSON text and, apart from it, its sourcesContent when that
 * can be handed over as it is, and its mappings. `asRead` holds its sources as the read would
 * give them when the read cannot fail and may wait for the trace (see sourcesAsRead), else it is
 * undefined.
 * Decoded mappings (arrays of lines of segments) are written as their VLQ text, which is read
 * natively in pieces on the pool and is several times shorter than their JSON; a map whose
 * segments are not all well formed keeps its arrays, so that the native reader names the fault.
 */
function objectText(map, mappings, resolvedSources) {
  let encoded = null;
  if (Array.isArray(mappings)) encoded = encodeDecodedBytes(mappings, map.sources, map.names);
  // Contents and mappings are most of a small map's bytes: writing them as JSON and reading them
  // back costs more than the rest of the call. The text keeps an empty mappings string, so that
  // it reads as the plain map it is; decoded mappings go over as their VLQ bytes.
  if (isPlainObject(map)) {
    let apartMappings = encoded ?? undefined;
    if (typeof mappings === 'string' && mappings.isWellFormed()) apartMappings = mappings;
    const apartContents = contentsApart(map.sourcesContent) ? map.sourcesContent : undefined;
    if (apartContents !== undefined || apartMappings !== undefined) {
      const fields = { ...map };
      if (apartContents !== undefined) fields.sourcesContent = undefined;
      if (apartMappings !== undefined) fields.mappings = '';
      const text = JSON.stringify(fields);
      const asRead = sourcesAsRead(fields, text);
      return inputOf(text, apartContents, apartMappings, asRead, resolvedSources);
    }
  }
  const text =
    encoded !== null
      ? JSON.stringify({ ...map, mappings: encoded.toString('latin1') })
      : JSON.stringify(map);
  return inputOf(text, undefined, undefined, undefined, resolvedSources);
}

/**
 * The sources of plain map `fields`, whose JSON text is `text`, as the native read gives them:
 * { sourceRoot, sources }. Undefined unless the read is sure to succeed: every source a
 * well-formed string or null, a sourceRoot that is a well-formed string or none, and a text with
 * no escaped lone surrogate (JSON.stringify writes one as a \\u escape, which the reader
 * refuses). The walk then needs nothing of the read, and the trace reads the text with the
 * others.
 */
function sourcesAsRead(fields, text) {
  const { sources, sourceRoot } = fields;
  if (!Array.isArray(sources)) return undefined;
  for (let i = 0; i < sources.length; i++) {
    const source = sources[i];
    if (source !== null && (typeof source !== 'string' || !source.isWellFormed())) return undefined;
  }
  if (sourceRoot != null && (typeof sourceRoot !== 'string' || !sourceRoot.isWellFormed())) {
    return undefined;
  }
  if (text.includes('\\ud')) return undefined;
  // The read keeps a sourceRoot only when it is a non-empty string.
  return { sourceRoot: sourceRoot || undefined, sources };
}

/** A plain map (an index map's fields are its sections') that JSON.stringify writes field by field. */
function isPlainObject(map) {
  return !('sections' in map) && typeof map.toJSON !== 'function';
}

/**
 * Whether `contents` (a sourcesContent) reads the same apart from the text: an array whose every
 * element is a string that JSON holds as it is (no lone surrogate, which the JSON reader
 * refuses), null or undefined. A mappings text is held to the same rule.
 */
function contentsApart(contents) {
  if (!Array.isArray(contents)) return false;
  for (let i = 0; i < contents.length; i++) {
    const content = contents[i];
    if (typeof content === 'string' ? !content.isWellFormed() : content != null) return false;
  }
  return true;
}

// The VLQ digits of mappings text, 0 to 63.
const BASE64_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const BASE64 = Buffer.from(BASE64_ALPHABET);
const SEMICOLON = 0x3b;
const COMMA = 0x2c;
// The largest field written as VLQ: every difference of two fields then fits in 32 bits.
const MAX_FIELD = 0x7fffffff;

const isField = (value) => Number.isInteger(value) && value >= 0 && value <= MAX_FIELD;

/**
 * The VLQ text of decoded `lines` as ASCII bytes, or null when a line or segment is not well
 * formed: a segment of other than 1, 4 or 5 fields, a field that is no integer from 0 to
 * 2^31 - 1, or a source or name index past its list.
 */
function encodeDecodedBytes(lines, sources, names = []) {
  if (!Array.isArray(sources) || !Array.isArray(names)) return null;
  let out = Buffer.allocUnsafe(1024);
  let at = 0;
  const reserve = (bytes) => {
    if (at + bytes <= out.length) return;
    const grown = Buffer.allocUnsafe(Math.max(out.length * 2, at + bytes));
    out.copy(grown, 0, 0, at);
    out = grown;
  };
  const writeValue = (value) => {
    let vlq = value < 0 ? (-value << 1) | 1 : value << 1;
    // `>>>` keeps the top bit of a 32-bit value as a number, not a sign.
    vlq >>>= 0;
    do {
      let digit = vlq & 31;
      vlq >>>= 5;
      if (vlq > 0) digit |= 32;
      out[at++] = BASE64[digit];
    } while (vlq > 0);
  };
  let source = 0;
  let line = 0;
  let column = 0;
  let name = 0;
  for (let l = 0; l < lines.length; l++) {
    const segments = lines[l];
    if (!Array.isArray(segments)) return null;
    reserve(1 + segments.length * 36);
    if (l > 0) out[at++] = SEMICOLON;
    let generated = 0;
    for (let i = 0; i < segments.length; i++) {
      const segment = segments[i];
      if (!Array.isArray(segment)) return null;
      const size = segment.length;
      if (size !== 1 && size !== 4 && size !== 5) return null;
      for (let f = 0; f < size; f++) if (!isField(segment[f])) return null;
      if (i > 0) out[at++] = COMMA;
      writeValue(segment[0] - generated);
      generated = segment[0];
      if (size === 1) continue;
      if (segment[1] >= sources.length) return null;
      writeValue(segment[1] - source);
      writeValue(segment[2] - line);
      writeValue(segment[3] - column);
      source = segment[1];
      line = segment[2];
      column = segment[3];
      if (size === 5) {
        if (segment[4] >= names.length) return null;
        writeValue(segment[4] - name);
        name = segment[4];
      }
    }
  }
  return out.subarray(0, at);
}

function traceMapInput(map) {
  // `encodedMappings(map)` is `_encoded`, else the encoding of `_decoded`; `decodedMappings`
  // the reverse. Either field holds the whole mappings, already sorted as the TraceMap traces
  // them; the text is handed over as it is, so that it is not decoded here.
  const mappings = typeof map._encoded === 'string' ? map._encoded : map._decoded;
  if (
    !Array.isArray(map.resolvedSources) ||
    (typeof mappings !== 'string' && !Array.isArray(mappings))
  ) {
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
  return objectText(fields, mappings, map.resolvedSources);
}

module.exports = { mapInput, encodeDecodedBytes, BASE64_ALPHABET };
