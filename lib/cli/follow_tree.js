'use strict';
// --follow: from a generated file's sourceMappingURL comment through every map it leads to, each
// file read once and each map parsed once however many maps name it, then the whole tree traced
// in one call of the remapping entry's native module.
const fs = require('node:fs');
const path = require('node:path');
const { CliError, oneLine } = require('./errors');
const { decodeDataUrl } = require('./data_url');
const { STANDARD_INPUT, displayPath, readTextFile, parseMapJson } = require('./read_file');
const { sourceSubject } = require('./local_files');
const {
  findMapComment,
  isRelativeReference,
  resolveMapReference,
} = require('./source_mapping_url');

function loadRemapping() {
  try {
    return {
      native: require('../remapping/native'),
      SourceMap: require('../remapping').SourceMap,
      ...require('../remapping/resolve_uri'),
    };
  } catch (error) {
    const reason = oneLine(error.message);
    throw new CliError(`cannot load the native module (${reason}); build it: npm run build`);
  }
}

/** Each source's content as a map's JSON gives it (null where it has none), sections flattened. */
function contentsOf(json) {
  if (json === null || typeof json !== 'object') return [];
  if (Array.isArray(json.sections))
    return json.sections.flatMap((section) => contentsOf(section?.map));
  const sources = Array.isArray(json.sources) ? json.sources : [];
  const contents = Array.isArray(json.sourcesContent) ? json.sourcesContent : [];
  return sources.map((_, i) => (typeof contents[i] === 'string' ? contents[i] : null));
}

/** A map met on the walk: its parsed document, its sources, and what each of them leads to. */
class MapNode {
  constructor(remap, { label, text, location }, withContents, documents) {
    let read;
    try {
      read = remap.native.read(text);
    } catch (error) {
      throw new CliError(`${label}: ${oneLine(error.message)}`);
    }
    const [document, isIndexMap, groups] = read;
    // Listed at once, so that a failure from here on releases it with the rest of the walk.
    documents.push(document);
    this.label = label;
    this.location = location;
    this.document = document;
    // Each source as the map writes it (joined to its sourceRoot) and as it resolves against the
    // map's location, by the remapping entry's rules.
    this.sources = groups.flatMap(([sourceRoot, list]) => {
      const resolved = remap.resolveSources(list, sourceRoot, location);
      return list.map((source, i) => ({
        written: (sourceRoot ? `${sourceRoot}/` : '') + (source ?? ''),
        resolved: isIndexMap ? remap.resolveUri(resolved[i], '') : resolved[i],
      }));
    });
    this.contents = withContents ? contentsOf(parseMapJson(text, label)) : [];
    this.children = [];
    this.state = 'new';
    this.index = -1;
  }
}

class TreeWalk {
  constructor(remap, files, { outputDir, sourcesContent }) {
    this.remap = remap;
    // Every document read, for the remapping module's release once the run is over.
    this.documents = [];
    this.files = files;
    this.warnings = files.warnings;
    this.outputDir = outputDir;
    this.sourcesContent = sourcesContent;
    // Real path of a file -> what it leads to: { map } or { text } (its content, when wanted).
    this.outcomes = new Map();
    // Real path of a map file, or "inline:" and the real path of its file -> its MapNode.
    this.maps = new Map();
    this.steps = [];
  }

  mapNode(key, read) {
    let node = this.maps.get(key);
    if (node === undefined) {
      node = new MapNode(this.remap, read(), this.sourcesContent, this.documents);
      this.maps.set(key, node);
    }
    return node;
  }

  /** A source's name in the result: relative to the folder of the output. */
  outputName(file) {
    return path.relative(this.outputDir, file).split(path.sep).join('/') || '.';
  }

  /** What the source file `local` (real path `real`) leads to: its map, or its content. */
  inspect(local, real, subject) {
    const text = this.files.read(real, subject);
    if (text === null) return {};
    const original = { text: this.sourcesContent ? text : undefined };
    const comment = findMapComment(text);
    if (comment === null) return original;
    const label = displayPath(local);
    let target;
    try {
      target = resolveMapReference(comment.url, local, label);
    } catch (error) {
      const key = `refused ${comment.url} in ${real}`;
      this.warnings.warn(`${error.message}; kept as an original source`, key);
      return original;
    }
    if (target.dataUrl !== undefined) {
      const inlineLabel = `the inline map of ${label}`;
      const read = () => ({
        label: inlineLabel,
        text: decodeDataUrl(target.dataUrl, inlineLabel),
        location: local,
      });
      return { map: this.mapNode(`inline:${real}`, read) };
    }
    const mapReal = this.files.locate(target.file, `${label}: sourceMappingURL=${comment.url}`);
    if (mapReal === null) return original;
    const mapText = this.files.read(mapReal, label);
    if (mapText === null) return original;
    const read = () => ({ label: displayPath(target.file), text: mapText, location: target.file });
    return { map: this.mapNode(mapReal, read) };
  }

  /** The child of `node` for its source `i`: { map } to follow, or a leaf { name, content }. */
  child(node, i) {
    const { written, resolved } = node.sources[i];
    const subject = sourceSubject(node.label, written);
    if (!isRelativeReference(written)) {
      this.files.source(written, resolved, subject);
      return { name: resolved };
    }
    const local = path.resolve(resolved);
    const name = this.outputName(local);
    const real = this.files.source(written, local, subject);
    if (real === null) return { name };
    let outcome = this.outcomes.get(real);
    if (outcome === undefined) {
      outcome = this.inspect(local, real, subject);
      this.outcomes.set(real, outcome);
    }
    if (outcome.map !== undefined) return { map: outcome.map, file: local };
    const missing = this.sourcesContent && node.contents[i] == null;
    return { name, content: missing ? outcome.text : undefined };
  }

  /**
   * Walks the maps below `root` depth first, without recursion, so that a deep chain cannot
   * exhaust the stack. A map met again below itself is a loop and an error; one met again on
   * another branch is shared. Returns the maps with every map above the maps it leads to.
   */
  walk(root, rootFile) {
    const finished = [];
    const stack = [{ node: root, file: rootFile, next: 0 }];
    root.state = 'open';
    this.steps.push({ file: rootFile, label: root.label, depth: 0, shared: false });
    while (stack.length > 0) {
      const frame = stack[stack.length - 1];
      const { node } = frame;
      if (frame.next === node.sources.length) {
        node.state = 'done';
        finished.push(node);
        stack.pop();
        continue;
      }
      const slot = frame.next++;
      const child = this.child(node, slot);
      node.children[slot] = child;
      if (child.map === undefined) continue;
      const shared = child.map.state === 'done';
      if (child.map.state === 'open') {
        const from = stack.findIndex((entry) => entry.node === child.map);
        const chain = [...stack.slice(from).map((entry) => entry.file), child.file].map(
          displayPath,
        );
        throw new CliError(
          `${displayPath(child.file)}: the chain of maps comes back to this file (${chain.join(' -> ')})`,
        );
      }
      this.steps.push({ file: child.file, label: child.map.label, depth: stack.length, shared });
      if (!shared) {
        child.map.state = 'open';
        stack.push({ node: child.map, file: child.file, next: 0 });
      }
    }
    return finished.reverse();
  }

  /** Traces the tree below `root` into one map, the remapping entry's result. */
  compose(root, rootFile, excludeContent) {
    const order = this.walk(root, rootFile);
    order.forEach((node, index) => {
      node.index = index;
    });
    // A map child is its map's place in `order`; a leaf is [source, content, ignore].
    const children = order.map((node) =>
      node.children.map((child) =>
        child.map !== undefined ? child.map.index : [child.name, child.content, undefined],
      ),
    );
    let fields;
    try {
      fields = this.remap.native.trace(
        order.map((node) => node.document),
        children,
        excludeContent,
        false,
      );
    } catch (error) {
      const at = order[error.mapIndex];
      const message = oneLine(error.message);
      throw new CliError(at === undefined ? message : `${at.label}: ${message}`);
    }
    return new this.remap.SourceMap(fields, { excludeContent, decodedMappings: false });
  }
}

/**
 * The generated file `startFile` (or standard input, "-"), its last sourceMappingURL comment and
 * the map that comment leads to; every failure here is an error, since nothing could be composed.
 */
function startOf(startFile, files) {
  const fromStdin = startFile === STANDARD_INPUT;
  // Standard input's comment resolves against the working directory.
  const file = path.resolve(fromStdin ? 'standard input' : startFile);
  const label = displayPath(fromStdin ? STANDARD_INPUT : file);
  const outsideRoot = (what) =>
    new CliError(`${what} outside the root ${displayPath(files.dir)}: --root sets another`);
  if (!fromStdin && !files.holds(file)) throw outsideRoot(`${label} lies`);
  const text = readTextFile(fromStdin ? STANDARD_INPUT : file);
  // The real path, which a source may name again; none for standard input.
  const real = fromStdin ? undefined : fs.realpathSync(file);
  if (real !== undefined && !files.holds(real)) throw outsideRoot(`${label} lies`);
  const comment = findMapComment(text);
  if (comment === null) {
    const hint = /^\s*\{/.test(text)
      ? ': it looks like a map, and maps are named without --follow'
      : '';
    throw new CliError(`${label} has no sourceMappingURL comment${hint}`);
  }
  const target = resolveMapReference(comment.url, file, label);
  const start = { file, real, label, text, comment };
  if (target.dataUrl !== undefined) {
    const mapLabel = `the inline map of ${label}`;
    const map = { label: mapLabel, text: decodeDataUrl(target.dataUrl, mapLabel), location: file };
    return { ...start, map };
  }
  const leadsOutside = `${label}: sourceMappingURL=${comment.url} leads`;
  if (!files.holds(target.file)) throw outsideRoot(leadsOutside);
  const mapText = readTextFile(target.file);
  const mapReal = fs.realpathSync(target.file);
  if (!files.holds(mapReal)) throw outsideRoot(leadsOutside);
  const map = { label: displayPath(target.file), text: mapText, location: target.file };
  return { ...start, mapReal, map };
}

/**
 * Follows the sourceMappingURL of `startFile`, then of every source of every map reached, through
 * files under the root of `files` (a LocalFiles) and data: URLs, and composes the tree. Sources of
 * the result are written relative to `outputDir`; with `sourcesContent`, a source whose map has
 * no content gets its file's. Returns { map, steps, start }: the remapping entry's result, each
 * map met as { file, label, depth, shared } in the order met, and the start file with its text
 * and comment.
 */
function followTree(
  startFile,
  files,
  { outputDir, excludeContent = false, sourcesContent = false },
) {
  const remap = loadRemapping();
  const start = startOf(startFile, files);
  const walk = new TreeWalk(remap, files, { outputDir, sourcesContent });
  try {
    const root = new MapNode(remap, start.map, sourcesContent, walk.documents);
    if (start.mapReal !== undefined) walk.maps.set(start.mapReal, root);
    if (start.real !== undefined) walk.outcomes.set(start.real, { map: root });
    const map = walk.compose(root, start.file, excludeContent);
    return { map, steps: walk.steps, start };
  } finally {
    // What a walk that failed halfway read (or a trace that failed) goes now, not when the
    // garbage collector finds it, as the remapping entry does; the trace released the rest.
    remap.native.release(walk.documents);
  }
}

module.exports = { followTree };
