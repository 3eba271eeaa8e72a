'use strict';
// A sanity check before the timings: on a small chain, both contenders must map every generated
// position to the same source, line and column. Known differences are allowed: our document keeps
// the intermediate files among its sources and keeps mappings that lead nowhere as generated
// positions only (the peer drops them), and names may differ where only the later step named a
// position (ours takes names from the earlier step only).

const { decodeMappings } = require('./vlq');

function mappedPositions(documentText) {
  const map = JSON.parse(documentText);
  const positions = new Map();
  decodeMappings(map.mappings).forEach((segments, line) => {
    for (const s of segments) {
      if (s.length < 4) continue;
      const name = s.length === 5 ? map.names[s[4]] : null;
      positions.set(`${line}:${s[0]}`, { at: `${map.sources[s[1]]}:${s[2]}:${s[3]}`, name });
    }
  });
  return positions;
}

/** Throws unless `ours` and `peer` agree on `texts`; returns the number of positions compared. */
function checkEquivalence(texts, { ours, peer }) {
  const mine = mappedPositions(ours(texts));
  const theirs = mappedPositions(peer(texts));
  const problems = [];
  for (const [position, expected] of theirs) {
    const found = mine.get(position);
    if (!found || found.at !== expected.at) {
      problems.push(`${position}: peer ${expected.at}, ours ${found ? found.at : 'nothing'}`);
    } else if (found.name !== null && expected.name !== null && found.name !== expected.name) {
      problems.push(`${position}: peer name ${expected.name}, ours ${found.name}`);
    }
  }
  for (const position of mine.keys()) {
    if (!theirs.has(position)) problems.push(`${position}: only ours maps it`);
  }
  if (problems.length > 0) {
    throw new Error(
      `outputs differ at ${problems.length} positions:\n  ${problems.slice(0, 10).join('\n  ')}`,
    );
  }
  return theirs.size;
}

module.exports = { checkEquivalence };
