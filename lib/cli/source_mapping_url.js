'use strict';
const path = require('node:path');
const { CliError } = require('./errors');
const { isDataUrl } = require('./data_url');

const LINE_COMMENT = /^\s*\/\/[#@]\s*sourceMappingURL=(\S+)\s*$/;
const BLOCK_COMMENT = /^\s*\/\*[#@]\s*sourceMappingURL=(\S+?)\s*\*\/\s*$/;
const URL_SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;

/**
 * A file's last sourceMappingURL comment: { url, start, end, block }, where start and end
 * bound the comment's line (without its line break) in `text` and `block` tells a CSS-style
 * comment; null when it has none.
 */
function findMapComment(text) {
  let end = text.length;
  while (end >= 0) {
    const lineStart = end === 0 ? 0 : text.lastIndexOf('\n', end - 1) + 1;
    const line = text.slice(lineStart, end).replace(/\r$/, '');
    const block = BLOCK_COMMENT.exec(line);
    const match = LINE_COMMENT.exec(line) ?? block;
    if (match)
      return {
        url: match[1],
        start: lineStart,
        end: lineStart + line.length,
        block: block !== null,
      };
    if (lineStart === 0) break;
    end = lineStart - 1;
  }
  return null;
}

/**
 * The parts of `text` with its sourceMappingURL `comment` (from findMapComment) replaced by one
 * that points at the URL made of `urlParts`, in the same form (line or block comment).
 */
function withMapComment(text, comment, urlParts) {
  const [open, close] = comment.block
    ? ['/*# sourceMappingURL=', ' */']
    : ['//# sourceMappingURL=', ''];
  return [text.slice(0, comment.start), open, ...urlParts, close, text.slice(comment.end)];
}

/** True for a reference that names a file relative to the one that holds it. */
function isRelativeReference(reference) {
  return !URL_SCHEME.test(reference) && !reference.startsWith('/') && !reference.startsWith('\\');
}

function decodePercentEscapes(reference) {
  try {
    return decodeURIComponent(reference);
  } catch {
    return reference;
  }
}

/** A relative path as a sourceMappingURL reference that decodePercentEscapes reads back. */
function encodeReference(relativePath) {
  return relativePath.split(path.sep).map(encodeURIComponent).join('/');
}

/**
 * Where a map comment found in `namingFile` leads: { dataUrl } for an inline map, or { file }
 * for a path relative to `namingFile`. Anything else (absolute paths, http:, file: and every
 * other scheme) is refused with a CliError, so that the tool never leaves the local tree.
 */
function resolveMapReference(reference, namingFile, label) {
  if (isDataUrl(reference)) return { dataUrl: reference };
  if (!isRelativeReference(reference)) {
    throw new CliError(
      `${label}: refusing to follow sourceMappingURL=${reference}: ` +
        'only relative file paths and data: URLs are followed',
    );
  }
  return { file: path.resolve(path.dirname(namingFile), decodePercentEscapes(reference)) };
}

module.exports = {
  findMapComment,
  withMapComment,
  isRelativeReference,
  encodeReference,
  resolveMapReference,
};
