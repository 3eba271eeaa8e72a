'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { CliError } = require('./errors');
const { decodeDataUrl } = require('./data_url');
const { displayPath, readTextFile } = require('./read_file');
const { findSourceMappingUrl, resolveMapReference } = require('./source_mapping_url');

// A source that names a URL (webpack://, https:) rather than a local file is an original.
const URL_SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;

/**
 * The map that a generated file's comment points at, or null when it has none:
 * { label, text, location }. `location` is the path the map's sources resolve against: the map
 * file, or the generated file itself for an inline map.
 */
function referencedMap(generatedFile) {
  const reference = findSourceMappingUrl(readTextFile(generatedFile));
  if (reference === null) return null;
  const fileLabel = displayPath(generatedFile);
  const target = resolveMapReference(reference, generatedFile, fileLabel);
  if (target.dataUrl !== undefined) {
    const label = `the inline map of ${fileLabel}`;
    return { label, text: decodeDataUrl(target.dataUrl, label), location: generatedFile };
  }
  return { label: displayPath(target.file), text: readTextFile(target.file), location: target.file };
}

function loadRemapping() {
  try {
    return require('../remapping');
  } catch (error) {
    const firstLine = error.message.split('\n')[0];
    throw new CliError(`cannot load the native module (${firstLine}); build it: npm run build`);
  }
}

/**
 * Follows the sourceMappingURL of `startFile`, then of every source of every map reached,
 * through local files and data: URLs, and composes the tree with the remapping entry. Sources
 * of the result are written relative to `outputDir`. Returns { map, steps }, each step
 * { file, label, depth } in the order met.
 */
function followTree(startFile, outputDir, options = {}) {
  const remapping = loadRemapping();
  const start = path.resolve(startFile);
  const root = referencedMap(start);
  if (root === null) throw new CliError(`${displayPath(start)} has no sourceMappingURL comment`);
  const steps = [{ file: start, label: root.label, depth: 0 }];
  // Each map's location -> the location of the map that led to it, to tell a loop from a
  // source shared by two branches.
  const importerOf = new Map([[root.location, null]]);
  const rootFolder = path.dirname(root.location);

  const relativeToOutput = (file) => path.relative(outputDir, file).split(path.sep).join('/') || '.';
  const loader = (file, ctx) => {
    if (URL_SCHEME.test(file)) return null;
    // The root map's sources resolve against no location; every deeper map's against its own.
    const local = path.resolve(ctx.depth === 1 ? rootFolder : '/', file);
    const next = fs.statSync(local, { throwIfNoEntry: false })?.isFile() ? referencedMap(local) : null;
    if (next === null) {
      ctx.source = relativeToOutput(local);
      return null;
    }
    const importer = ctx.depth === 1 ? root.location : ctx.importer;
    for (let at = importer; at !== null && at !== undefined; at = importerOf.get(at)) {
      if (at === next.location) {
        throw new CliError(`${displayPath(local)}: the chain of maps comes back to this file`);
      }
    }
    importerOf.set(next.location, importer);
    steps.push({ file: local, label: next.label, depth: ctx.depth });
    ctx.source = next.location;
    return next.text;
  };
  try {
    return { map: remapping(root.text, loader, options), steps };
  } catch (error) {
    if (error instanceof CliError) throw error;
    // The entry names the start map "the input map"; the tool names it by where it came from.
    throw new CliError(error.message.replace(/^the input map/, root.label));
  }
}

/** The tree as printed on standard error: one line per map, indented by depth, then sources. */
function describeTree({ map, steps }) {
  const count = steps.length === 1 ? '1 map' : `${steps.length} maps`;
  const lines = [`zenvora-merge: a tree of ${count}, depth first:`];
  for (const { file, label, depth } of steps) lines.push(`  ${'  '.repeat(depth)}${displayPath(file)} <- ${label}`);
  lines.push(`  sources: ${map.sources.join(', ')}`);
  return `${lines.join('\n')}\n`;
}

module.exports = { followTree, describeTree };
