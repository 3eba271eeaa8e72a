'use strict';
// zenvora-sourcemap/remapping: composes a tree of source maps that a loader callback walks,
// with the results of @jridgewell/remapping. The loader runs here, on the JavaScript thread;
// reading, decoding and tracing the maps is native.
const native = require('./native');
const { resolveUri, resolveSources } = require('./resolve_uri');
const { mapInput } = require('./input');

/** The composed map; `toString()` gives its JSON text. */
class SourceMap {
  // The native texts behind the result, with copies of the values it was made with: while it
  // still holds exactly those, its JSON text is written natively. A private field, unlike an
  // entry of a WeakMap, costs the garbage collector nothing beyond the object itself, and like
  // one it is seen by neither Object.keys nor JSON.stringify.
  #kept;

  constructor(fields, options) {
    const [file, mappings, names, sources, sourcesContent, ignoreList, texts, nameEnds] = fields;
    this.version = 3;
    this.file = file;
    this.mappings = options.decodedMappings ? decodedLines(mappings) : mappings;
    this.names = nameEnds === undefined ? names : cutNames(names, nameEnds);
    this.ignoreList = ignoreList;
    this.sourceRoot = undefined;
    this.sources = sources;
    if (!options.excludeContent) this.sourcesContent = sourcesContent;
    if (texts !== undefined) this.#kept = { texts, made: snapshot(this) };
  }

  toString() {
    // Called on another object (toString borrowed), there is no native text to use.
    const kept = #kept in this ? this.#kept : undefined;
    if (kept !== undefined && isUnchanged(this, kept.made)) {
      kept.json ??= native.json(kept.texts, kept.made.sourcesContent !== undefined);
      return kept.json;
    }
    return JSON.stringify(this);
  }
}

/** The names that came as their texts joined and where each ends, as an array. */
function cutNames(joined, ends) {
  const names = [];
  let start = 0;
  for (const end of ends) {
    names.push(joined.slice(start, end));
    start = end;
  }
  return names;
}

function snapshot(map) {
  const copy = (list) => (list === undefined ? undefined : { list, items: list.slice() });
  return {
    keys: Object.keys(map),
    file: map.file,
    mappings: map.mappings,
    names: copy(map.names),
    ignoreList: copy(map.ignoreList),
    sources: copy(map.sources),
    sourcesContent: copy(map.sourcesContent),
  };
}

function sameList(list, made) {
  if (made === undefined) return list === undefined;
  if (list !== made.list || list.length !== made.items.length) return false;
  for (let i = 0; i < list.length; i++) if (list[i] !== made.items[i]) return false;
  return true;
}

/** Whether `map` still holds the values it was made with, so its JSON text is unchanged. */
function isUnchanged(map, made) {
  const keys = Object.keys(map);
  if (keys.length !== made.keys.length || keys.some((key, i) => key !== made.keys[i])) return false;
  return (
    map.version === 3 &&
    map.file === made.file &&
    map.mappings === made.mappings &&
    map.sourceRoot === undefined &&
    sameList(map.names, made.names) &&
    sameList(map.ignoreList, made.ignoreList) &&
    sameList(map.sources, made.sources) &&
    sameList(map.sourcesContent, made.sourcesContent)
  );
}

/** Arrays of segments from the native flat form: per segment its field count, then fields. */
function decodedLines([fields, segmentsPerLine]) {
  const lines = new Array(segmentsPerLine.length);
  let at = 0;
  for (let line = 0; line < segmentsPerLine.length; line++) {
    const segments = new Array(segmentsPerLine[line]);
    for (let i = 0; i < segments.length; i++) {
      const count = fields[at];
      // Array literals of the three sizes, not a copy of a subarray: a view and a copy per
      // segment cost more than the segment.
      if (count === 1) segments[i] = [fields[at + 1]];
      else if (count === 4)
        segments[i] = [fields[at + 1], fields[at + 2], fields[at + 3], fields[at + 4]];
      else if (count === 5)
        segments[i] = [
          fields[at + 1],
          fields[at + 2],
          fields[at + 3],
          fields[at + 4],
          fields[at + 5],
        ];
      else segments[i] = Array.from(fields.subarray(at + 1, at + 1 + count));
      at += 1 + count;
    }
    lines[line] = segments;
  }
  return lines;
}

/**
 * The walk's state: every map met so far in order (the native side names a failing map by this
 * order), each a document made by the native read or, when its read waits for the trace, the
 * [text, contents, mappings] to read; and the children of each.
 */
class TreeWalk {
  constructor(loader) {
    this.loader = loader;
    this.documents = [];
    // How many of `documents` the native read made, which `release` must see if untraced.
    this.readDocuments = 0;
    this.children = [];
    this.labels = [];
  }

  /**
   * Reads one map: its index in the walk, and its sources as the loader sees them. A map object
   * whose read cannot fail is read with the trace, all at once: the walk takes its sources from
   * the object.
   */
  read(map, mapUrl, label) {
    let input;
    try {
      input = mapInput(map);
    } catch (error) {
      throw namedError(label, error);
    }
    const index = this.documents.length;
    // A TraceMap's sources were resolved when it was made, against its own location.
    let sources = input.resolvedSources;
    if (input.asRead !== undefined) {
      this.documents.push([input.text, input.contents, input.mappings]);
      sources ??= resolveSources(input.asRead.sources, input.asRead.sourceRoot, mapUrl);
    } else {
      let read;
      try {
        read = native.read(input.text, input.contents, input.mappings);
      } catch (error) {
        throw namedError(label, error);
      }
      const [document, isIndexMap, groups] = read;
      this.documents.push(document);
      this.readDocuments++;
      if (sources === undefined) {
        sources = groups.flatMap(([sourceRoot, list]) => resolveSources(list, sourceRoot, mapUrl));
        // An index map is traced as its flattened form, whose sources resolve once more.
        if (isIndexMap) sources = sources.map((source) => resolveUri(source, ''));
      }
    }
    this.children.push(null);
    this.labels.push(label);
    return { index, sources };
  }

  /**
   * Calls the loader for every source of the map, depth first, and records what it gave. The
   * walk keeps its own stack rather than recursing, so that its depth is bounded by MAX_DEPTH
   * and not by the JavaScript stack; a map given again for a source on the current path, which
   * would repeat forever, is refused.
   */
  descend(read, importer, importerDepth) {
    const path = [{ read, importer, depth: importerDepth + 1, loaded: undefined, slots: [] }];
    while (path.length > 0) {
      const frame = path[path.length - 1];
      const slot = frame.slots.length;
      if (slot === frame.read.sources.length) {
        path.pop();
        this.children[frame.read.index] = frame.slots;
        if (path.length > 0) path[path.length - 1].slots.push(frame.read.index);
        continue;
      }
      const { depth } = frame;
      const resolved = frame.read.sources[slot];
      const ctx = {
        importer: frame.importer,
        depth,
        source: resolved || '',
        content: undefined,
        ignore: undefined,
      };
      const loaded = this.loader(ctx.source, ctx);
      const { source, content, ignore } = ctx;
      if (!loaded) {
        frame.slots.push([
          leafText(source),
          leafContent(content),
          ignore === undefined ? undefined : !!ignore,
        ]);
        continue;
      }
      if (path.some((above) => above.importer === source && above.loaded === loaded)) {
        throw new Error(
          `the loader gave ${JSON.stringify(source)} the map it gave it higher up, which would repeat forever: ${chain(path, source)}`,
        );
      }
      if (depth >= MAX_DEPTH) {
        throw new Error(
          `the tree of maps is deeper than ${MAX_DEPTH} maps: ${chain(path, source)}`,
        );
      }
      const label = `the map loaded for ${JSON.stringify(source)} (a source of ${frame.importer ? JSON.stringify(frame.importer) : 'the input map'})`;
      const child = this.read(loaded, source, label);
      path.push({ read: child, importer: source, depth: depth + 1, loaded, slots: [] });
    }
  }
}

// Maps below the input map on one path, at most: far deeper than any build's tree, and short of
// the depth at which @jridgewell/remapping's recursion runs out of stack (about 2,000).
const MAX_DEPTH = 1000;

/** The chain of importers down to `source`, shortened in the middle when long. */
function chain(path, source) {
  const names = [
    'the input map',
    ...path.slice(1).map((frame) => JSON.stringify(frame.importer)),
    JSON.stringify(source),
  ];
  const shown =
    names.length > 12
      ? [...names.slice(0, 5), `… ${names.length - 10} more …`, ...names.slice(-5)]
      : names;
  return shown.join(' → ');
}

/** The native error `error` as an Error that names the map at fault, keeping its code and index. */
function namedError(label, error) {
  // Running out of memory is the error mergeMaps throws, whichever map was being read.
  if (error.code === 'GenericFailure') return error;
  const named = new Error(`${label}: ${error.message}`);
  if (error.code !== undefined) named.code = error.code;
  if (error.mapIndex !== undefined) named.mapIndex = error.mapIndex;
  return named;
}

function leafText(source) {
  if (typeof source === 'string') return source;
  return source ? String(source) : '';
}

function leafContent(content) {
  if (content === undefined || content === null || typeof content === 'string') return content;
  return String(content);
}

function inputLabel(index, count) {
  return count === 1 ? 'the input map' : `input map ${index}`;
}

/**
 * Traces the mappings of `input` (one map, or an array of maps with the latest
 * transformation first) through the maps that `loader` returns for its sources, down to the
 * original sources.
 */
function remapping(input, loader, options) {
  const opts =
    typeof options === 'object' && options !== null
      ? options
      : { excludeContent: !!options, decodedMappings: false };
  const inputs = Array.isArray(input) ? input : [input];
  if (inputs.length === 0) throw new Error('remapping needs at least one map');
  const walk = new TreeWalk(loader);
  try {
    return new SourceMap(walkAndTrace(walk, inputs, opts), opts);
  } finally {
    // Whatever was read and not traced (the walk or the trace failed) goes now, not when the
    // garbage collector finds it; traced documents were released by the trace. Maps left for the
    // trace to read were never documents here.
    if (walk.readDocuments > 0) native.release(walk.documents);
  }
}

/** Reads `inputs`, walks the loader from the last of them, and traces the tree. */
function walkAndTrace(walk, inputs, opts) {
  const reads = inputs.map((map, i) => walk.read(map, '', inputLabel(i, inputs.length)));
  const last = reads.pop();
  for (let i = 0; i < reads.length; i++) {
    if (reads[i].sources.length > 1) {
      throw new Error(
        `Transformation map ${i} must have exactly one source file.\n` +
          'Did you specify these with the most recent transformation maps first?',
      );
    }
    walk.children[i] = [i + 1];
  }
  walk.descend(last, '', 0);
  try {
    return native.trace(
      walk.documents,
      walk.children,
      !!opts.excludeContent,
      !!opts.decodedMappings,
    );
  } catch (error) {
    if (error.mapIndex === undefined) throw error;
    throw namedError(walk.labels[error.mapIndex], error);
  }
}

module.exports = remapping;
module.exports.default = remapping;
module.exports.remapping = remapping;
module.exports.SourceMap = SourceMap;
