'use strict';
// --sources-content for a chain named as MAP...: the first step's map (the last one given) names
// the original sources; those it has no content for are read from disk, under the root only.
const path = require('node:path');
const { sourceSubject } = require('./local_files');

/**
 * The map `map` ({ label, json, location }) with every missing entry of its sourcesContent read
 * from the source's file, as JSON text; null when nothing was filled. Sources resolve against
 * the map's folder and sourceRoot; URLs are left alone, absolute paths refused.
 */
function fillSourcesContent(map, files) {
  const { json } = map;
  if (!Array.isArray(json.sources)) return null;
  const root =
    typeof json.sourceRoot === 'string' && json.sourceRoot !== '' ? `${json.sourceRoot}/` : '';
  const contents = Array.isArray(json.sourcesContent) ? json.sourcesContent.slice() : [];
  let filled = false;
  json.sources.forEach((source, i) => {
    if (typeof contents[i] === 'string' || typeof source !== 'string') return;
    contents[i] = null;
    const written = root + source;
    const subject = sourceSubject(map.label, written);
    const real = files.source(written, path.resolve(path.dirname(map.location), written), subject);
    const text = real === null ? null : files.read(real, subject);
    if (text === null) return;
    contents[i] = text;
    filled = true;
  });
  return filled ? JSON.stringify({ ...json, sourcesContent: contents }) : null;
}

module.exports = { fillSourcesContent };
