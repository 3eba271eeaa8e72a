'use strict';
const path = require('node:path');
const { CliError } = require('./errors');
const { isDataUrl } = require('./data_url');

const LINE_COMMENT = /^\s*\/\/[#@]\s*sourceMappingURL=(\S+)\s*$/;
const BLOCK_COMMENT = /^\s*\/\*[#@]\s*sourceMappingURL=(\S+?)\s*\*\/\s*$/;
const URL_SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;

/** The URL of a file's last sourceMappingURL comment, or null when it has none. */
function findSourceMappingUrl(text) {
  const lines = text.split(/\r?\n/);
  for (let index = lines.length - 1; index >= 0; index -= 1) {
    const match = LINE_COMMENT.exec(lines[index]) ?? BLOCK_COMMENT.exec(lines[index]);
    if (match) return match[1];
  }
  return null;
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

module.exports = { findSourceMappingUrl, isRelativeReference, resolveMapReference };
