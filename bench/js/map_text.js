'use strict';
// Turns the output layout of one transformation step into the JSON text of its source map.

const { encodeMappings } = require('./vlq');

/**
 * The JSON text of the map of a step whose output is `lines` (from transforms.js), naming
 * `sources` and, when given, their `sourcesContent`.
 */
function mapText({ file, lines, sources, sourcesContent }) {
  const names = [];
  const nameIndex = new Map();
  const segmentLines = lines.map((tokens) =>
    tokens.map((t) => {
      const segment = [t.column, t.source, t.line, t.originColumn];
      if (t.mapName !== null) {
        let index = nameIndex.get(t.mapName);
        if (index === undefined) {
          index = names.length;
          names.push(t.mapName);
          nameIndex.set(t.mapName, index);
        }
        segment.push(index);
      }
      return segment;
    }),
  );
  const map = { version: 3, file, sources, names, mappings: encodeMappings(segmentLines) };
  if (sourcesContent) map.sourcesContent = sourcesContent;
  return JSON.stringify(map);
}

/** The layout of a step's output (tokens without origins), as the input of the next step. */
function asInput(lines) {
  return { lines: lines.map((tokens) => ({ tokens })) };
}

module.exports = { mapText, asInput };
