'use strict';
// The two ways from a chain of JSON texts to the merged document text that the benchmark times:
// ours (SourceMap.mergeMaps + toString) and the JavaScript peer, @jridgewell/remapping (JSON.parse
// of every text, remapping of the chain, toString of the result).

const remapping = require('@jridgewell/remapping');
const { ADDON_PATH } = require('./build_dir');

const { SourceMap } = require(ADDON_PATH);

/** Our document text for `texts` (last transformation first). */
function ours(texts) {
  return SourceMap.mergeMaps(texts).toString();
}

/**
 * The peer's document text for `texts`: an array of maps is its form for a chain of
 * transformations, the last one first, as ours takes them; no source has a map of its own.
 */
function peer(texts) {
  const maps = texts.map((text) => JSON.parse(text));
  return remapping(maps, () => null).toString();
}

module.exports = { ours, peer };
