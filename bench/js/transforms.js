'use strict';
// The transformation steps of the benchmark chains. Each step reads the token layout of its input
// file(s) and gives the layout of its output: lines of tokens, each with its column and length in
// the output, its identifier (if any), the name its map gives it (`mapName`, possibly none) and
// where it comes from (source index, line and column in the input). Intermediate files exist only
// as layouts; only original sources have text.

function token(column, from, source, line, originColumn) {
  return {
    column,
    length: from.length,
    name: from.name,
    mapName: from.name,
    source,
    line,
    originColumn,
  };
}

/**
 * A TypeScript-like compile of `files` into one output file (as with --outFile): helper lines
 * first, type-only lines dropped, and gaps between tokens shortened where annotations went away.
 */
function transpile(random, files) {
  const lines = [];
  for (let i = 0; i < 20; i++) lines.push([]);
  files.forEach((file, source) => {
    file.lines.forEach((line, lineIndex) => {
      if (random.chance(0.03)) return;
      const out = [];
      let end = 0;
      let outEnd = 0;
      for (const from of line.tokens) {
        const gap = from.column - end;
        const outGap = Math.max(
          out.length === 0 ? 0 : 1,
          gap - (random.chance(0.2) ? random.int(1, 6) : 0),
        );
        out.push(token(outEnd + outGap, from, source, lineIndex, from.column));
        end = from.column + from.length;
        outEnd = outEnd + outGap + from.length;
      }
      lines.push(out);
    });
  });
  return lines;
}

/** A bundle of `files` in one output: each file wrapped in a module function and indented. */
function bundle(random, files, { indent = 2, names = true } = {}) {
  const lines = [];
  files.forEach((file, source) => {
    lines.push([], []);
    file.lines.forEach((line, lineIndex) => {
      lines.push(
        line.tokens.map((from) => {
          const out = token(from.column + indent, from, source, lineIndex, from.column);
          if (!names) out.mapName = null;
          return out;
        }),
      );
    });
    lines.push([]);
  });
  return lines;
}

/**
 * A minified form of `file` on `lineCount` very long lines: about `keep` of its tokens are
 * mapped, at columns packed one after another; a few point inside a token rather than at it.
 */
function minify(random, file, { lineCount = 4, keep = 0.5 } = {}) {
  const kept = [];
  file.lines.forEach((line, lineIndex) => {
    for (const from of line.tokens) {
      if (random.chance(keep)) kept.push({ from, lineIndex });
    }
  });
  const perLine = Math.ceil(kept.length / lineCount);
  const lines = [];
  for (let i = 0; i < kept.length; i += perLine) {
    const out = [];
    let column = 0;
    for (const { from, lineIndex } of kept.slice(i, i + perLine)) {
      const inside = from.length > 1 && random.chance(0.05) ? random.int(1, from.length - 1) : 0;
      out.push(token(column, from, 0, lineIndex, from.column + inside));
      column += random.int(1, 6);
    }
    lines.push(out);
  }
  return lines;
}

/** A light rewrite of `file` that keeps its lines and moves each line's tokens a little. */
function shiftColumns(random, file, { namedShare = 0.3 } = {}) {
  return file.lines.map((line, lineIndex) => {
    const shift = random.int(0, 4);
    return line.tokens.map((from) => {
      const out = token(from.column + shift, from, 0, lineIndex, from.column);
      if (!random.chance(namedShare)) out.mapName = null;
      return out;
    });
  });
}

module.exports = { transpile, bundle, minify, shiftColumns };
