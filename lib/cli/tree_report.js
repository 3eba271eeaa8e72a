'use strict';
// What --follow prints on standard error: a summary line, then the tree it found, one map a line.
const { displayPath } = require('./read_file');

const plural = (count, one, many) => `${count} ${count === 1 ? one : many}`;

/** The one-line summary: how many maps were composed into how many original sources. */
function summarizeTree({ map, steps }) {
  const maps = steps.filter((step) => !step.shared).length;
  const sources = map.sources.length;
  return `zenvora-merge: a tree of ${plural(maps, 'map', 'maps')}, ${plural(sources, 'original source', 'original sources')}`;
}

/** For each step (depth first, with depths), whether no later sibling follows it. */
function lastAmongSiblings(steps) {
  const last = new Array(steps.length);
  const siblingFollows = [];
  for (let i = steps.length - 1; i >= 0; i -= 1) {
    const { depth } = steps[i];
    last[i] = !siblingFollows[depth];
    siblingFollows[depth] = true;
    siblingFollows.length = depth + 1;
  }
  return last;
}

/**
 * The summary and the tree drawn below it: each map as "generated file <- map", under the map
 * whose source it is; a map that a second branch reaches again is listed there without its maps.
 */
function describeTree(followed) {
  const { steps } = followed;
  const last = lastAmongSiblings(steps);
  // Whether the ancestor at each depth still has siblings to come: its column keeps a bar.
  const bars = [];
  const lines = [`${summarizeTree(followed)}:`];
  steps.forEach(({ file, label, depth, shared }, i) => {
    bars.length = depth;
    const indent = bars
      .slice(1)
      .map((bar) => (bar ? '│  ' : '   '))
      .join('');
    const branch = depth === 0 ? '' : last[i] ? '└─ ' : '├─ ';
    lines.push(
      `  ${indent}${branch}${displayPath(file)} <- ${label}${shared ? ' (shared, listed above)' : ''}`,
    );
    bars[depth] = !last[i];
  });
  return `${lines.join('\n')}\n`;
}

module.exports = { describeTree, summarizeTree };
