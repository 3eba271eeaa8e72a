'use strict';
// Checks of a chain named as MAP...: mergeMaps composes any maps given in any order, so the tool
// warns when they do not look like one chain, last transformation first.
const path = require('node:path');
const { BASE64_ALPHABET: BASE64 } = require('../remapping/input');

// Each mappings character: 1 when it ends a value (a base64 digit without the continuation bit).
const ENDS_VALUE = new Uint8Array(128);
for (let digit = 0; digit < 32; digit += 1) ENDS_VALUE[BASE64.charCodeAt(digit)] = 1;
const COMMA = 44;
const SEMICOLON = 59;

/** How many segments a mappings text holds, and how many of them have an original position. */
function countSegments(mappings) {
  let segments = 0;
  let withOriginal = 0;
  let values = 0;
  for (let i = 0; i <= mappings.length; i += 1) {
    const code = i < mappings.length ? mappings.charCodeAt(i) : SEMICOLON;
    if (code === COMMA || code === SEMICOLON) {
      if (values > 0) segments += 1;
      if (values >= 4) withOriginal += 1;
      values = 0;
    } else if (code < 128) {
      values += ENDS_VALUE[code];
    }
  }
  return { segments, withOriginal };
}

/** The last part of a path or URL, without query or fragment. */
function lastName(name) {
  return name
    .replace(/[?#].*$/, '')
    .split(/[/\\]/)
    .pop();
}

/** Whether `map`'s sources name the file that `next` maps, as a path or by its last name. */
function namesFileOf(map, next) {
  const { sources, sourceRoot } = map.json;
  const file = next.json.file;
  if (!Array.isArray(sources) || typeof file !== 'string' || file === '') return true;
  const target = path.resolve(path.dirname(next.location), file);
  const folder = path.resolve(
    path.dirname(map.location),
    typeof sourceRoot === 'string' ? sourceRoot : '',
  );
  const names = (source) =>
    typeof source === 'string' &&
    (path.resolve(folder, source) === target || lastName(source) === lastName(file));
  return sources.some(names);
}

/**
 * Warns for each map whose `file` is not among the sources of the map before it in the chain
 * `maps` ([{ label, json, location }], last transformation first).
 */
function checkOrder(maps, warnings) {
  for (let i = 0; i + 1 < maps.length; i += 1) {
    if (namesFileOf(maps[i], maps[i + 1])) continue;
    warnings.warn(
      `${maps[i + 1].label} maps ${JSON.stringify(maps[i + 1].json.file)}, which is not among the ` +
        `sources of ${maps[i].label}: are the maps given last transformation first?`,
    );
  }
}

/** The mappings text of a document that mergeMaps wrote: its first member after "version". */
function mappingsOfDocument(document) {
  const start = document.indexOf('"mappings":"') + '"mappings":"'.length;
  return document.slice(start, document.indexOf('"', start));
}

/**
 * Warns when most positions of the first map that have an original lost it in the composed
 * `document`: the later maps do not cover what the first one points at.
 */
function checkLostOriginals(first, document, warnings) {
  if (typeof first.json.mappings !== 'string') return;
  const before = countSegments(first.json.mappings).withOriginal;
  const after = countSegments(mappingsOfDocument(document)).withOriginal;
  if (before === 0 || after * 2 >= before) return;
  warnings.warn(
    `${before - after} of the ${before} positions of ${first.label} that have an original lost it through ` +
      'the chain: are the maps of one chain, given last transformation first?',
  );
}

module.exports = { countSegments, checkOrder, checkLostOriginals };
