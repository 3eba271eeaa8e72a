'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { CliError } = require('./errors');
const { decodeDataUrl } = require('./data_url');
const { displayPath, readTextFile, parseMapJson } = require('./read_file');
const {
  findSourceMappingUrl,
  isRelativeReference,
  resolveMapReference,
} = require('./source_mapping_url');

/**
 * Loads the map that a generated file's comment points at: { label, text, json, baseDir }.
 * `baseDir` is where the map's relative sources are resolved: the map file's folder, or the
 * generated file's folder for an inline map.
 */
function loadReferencedMap(generatedFile, reference) {
  const fileLabel = displayPath(generatedFile);
  const target = resolveMapReference(reference, generatedFile, fileLabel);
  if (target.dataUrl !== undefined) {
    const label = `the inline map of ${fileLabel}`;
    const text = decodeDataUrl(target.dataUrl, label);
    return { label, text, json: parseMapJson(text, label), baseDir: path.dirname(generatedFile) };
  }
  const label = displayPath(target.file);
  const text = readTextFile(target.file);
  return { label, text, json: parseMapJson(text, label), baseDir: path.dirname(target.file) };
}

/** The local file of a map's only source, or null when it has several, none, or a URL. */
function onlyLocalSource(map) {
  // A map that is JSON null has no sources; mergeMaps reports it with its own message.
  const { sources, sourceRoot } = map.json ?? {};
  if (!Array.isArray(sources) || sources.length !== 1) return null;
  if (typeof sources[0] !== 'string') return null;
  const hasRoot = typeof sourceRoot === 'string' && sourceRoot !== '';
  const source = hasRoot ? `${sourceRoot}/${sources[0]}` : sources[0];
  if (!isRelativeReference(source)) return null;
  const file = path.resolve(map.baseDir, source);
  return fs.statSync(file, { throwIfNoEntry: false })?.isFile() ? file : null;
}

/**
 * Follows sourceMappingURL comments from `startFile` back through the chain. Returns the steps
 * in the order mergeMaps takes them (the map of the final file first), each as
 * { file, map }. The walk goes on while a map has exactly one local source whose text carries a
 * map comment of its own; a file met twice is a cycle and fails.
 */
function followChain(startFile) {
  const steps = [];
  const visited = new Set();
  let file = path.resolve(startFile);
  for (;;) {
    if (visited.has(file)) {
      throw new CliError(`${displayPath(file)}: the chain of maps comes back to this file`);
    }
    visited.add(file);
    const reference = findSourceMappingUrl(readTextFile(file));
    if (reference === null) {
      if (steps.length > 0) return steps;
      throw new CliError(`${displayPath(file)} has no sourceMappingURL comment`);
    }
    const map = loadReferencedMap(file, reference);
    steps.push({ file, map });
    const next = onlyLocalSource(map);
    if (next === null) return steps;
    file = next;
  }
}

/** The chain as printed on standard error, one line per step, then the sources reached. */
function describeChain(steps) {
  const count = steps.length === 1 ? '1 map' : `${steps.length} maps`;
  const lines = [`zenvora-merge: a chain of ${count}, last transformation first:`];
  for (const { file, map } of steps) lines.push(`  ${displayPath(file)} <- ${map.label}`);
  const sources = steps[steps.length - 1].map.json?.sources;
  if (Array.isArray(sources)) lines.push(`  sources: ${sources.join(', ')}`);
  return `${lines.join('\n')}\n`;
}

module.exports = { followChain, describeChain };
