'use strict';
// How a map's sources become the paths that loaders see: a source is joined to the map's
// sourceRoot and resolved against the folder of the map's own location, as URLs are (with
// scheme, host and query kept), or as relative and absolute paths when no scheme is present.

const SCHEME = /^[\w+.-]+:\/\//;
const URL_PARTS =
  /^([\w+.-]+:)\/\/([^@/#?]*@)?(\[[^\]]+\]|[^:/#?]*)(:\d+)?(\/[^#?]*)?(\?[^#]*)?(#.*)?/;
const FILE_URL_PARTS = /^file:(?:\/\/((?![a-z]:)[^/#?]*)?)?(\/?[^#?]*)(\?[^#]*)?(#.*)?/i;

// Kinds of reference, from least to most complete; resolving keeps the more complete kind.
const [EMPTY, HASH, QUERY, RELATIVE_PATH, ABSOLUTE_PATH, SCHEME_RELATIVE, ABSOLUTE] = [
  1, 2, 3, 4, 5, 6, 7,
];

function urlOf(match, pathDefault) {
  return {
    scheme: match[1],
    user: match[2] || '',
    host: match[3],
    port: match[4] || '',
    path: match[5] || pathDefault,
    query: match[6] || '',
    hash: match[7] || '',
    kind: ABSOLUTE,
  };
}

function parseAbsolute(text) {
  return urlOf(URL_PARTS.exec(text), '/');
}

function parseFileUrl(text) {
  const match = FILE_URL_PARTS.exec(text);
  const path = match[2];
  return {
    scheme: 'file:',
    user: '',
    host: match[1] || '',
    port: '',
    path: path.startsWith('/') ? path : `/${path}`,
    query: match[3] || '',
    hash: match[4] || '',
    kind: ABSOLUTE,
  };
}

/** Splits a reference into URL parts and tells what kind it is. */
function parseReference(text) {
  if (text.startsWith('//')) {
    const url = parseAbsolute(`http:${text}`);
    url.scheme = '';
    url.kind = SCHEME_RELATIVE;
    return url;
  }
  if (text.startsWith('/')) {
    const url = parseAbsolute(`http://host${text}`);
    url.scheme = '';
    url.host = '';
    url.kind = ABSOLUTE_PATH;
    return url;
  }
  if (text.startsWith('file:')) return parseFileUrl(text);
  if (SCHEME.test(text)) return parseAbsolute(text);
  const url = parseAbsolute(`http://host/${text}`);
  url.scheme = '';
  url.host = '';
  if (!text) url.kind = EMPTY;
  else if (text.startsWith('?')) url.kind = QUERY;
  else if (text.startsWith('#')) url.kind = HASH;
  else url.kind = RELATIVE_PATH;
  return url;
}

/** The folder part of a path: up to its last "/", unless it ends in excess "..". */
function folderOf(path) {
  if (path.endsWith('/..')) return path;
  return path.slice(0, path.lastIndexOf('/') + 1);
}

/**
 * Removes empty and "." segments and applies ".." where a real segment precedes it; a relative
 * kind keeps excess "..", an absolute one drops it.
 */
function normalizePath(url, kind) {
  const keepExcessParents = kind <= RELATIVE_PATH;
  const pieces = url.path.split('/');
  const kept = [];
  let real = 0;
  let trailingSlash = false;
  for (let i = 1; i < pieces.length; i++) {
    const piece = pieces[i];
    if (!piece) {
      trailingSlash = true;
      continue;
    }
    trailingSlash = false;
    if (piece === '.') continue;
    if (piece === '..') {
      if (real > 0) {
        trailingSlash = true;
        real--;
        kept.pop();
      } else if (keepExcessParents) {
        kept.push(piece);
      }
      continue;
    }
    kept.push(piece);
    real++;
  }
  let path = kept.length > 0 ? `/${kept.join('/')}` : '';
  if (!path || (trailingSlash && !path.endsWith('/..'))) path += '/';
  url.path = path;
}

function mergePaths(url, base) {
  normalizePath(base, base.kind);
  url.path = url.path === '/' ? base.path : folderOf(base.path) + url.path;
}

function startsRelative(text) {
  return /^[.?#]/.test(text);
}

// A relative path of plain segments (none of them "." or "..", no scheme, query or hash), and a
// folder of such segments or none: resolving one against the other only joins them.
const PLAIN_PATH = /^(?:[\w$@+-][\w$@.+-]*\/)*[\w$@+-][\w$@.+-]*$/;
const PLAIN_FOLDER = /^(?:[\w$@+-][\w$@.+-]*\/)*$/;

/** Resolves `input` against `base` as a URL or path reference. */
function resolveUri(input, base) {
  if (PLAIN_PATH.test(input) && (!base || PLAIN_FOLDER.test(base))) return (base || '') + input;
  return resolveReference(input, base);
}

/** Resolves `input` against `base` in full, each parsed as a URL or path reference. */
function resolveReference(input, base) {
  if (!input && !base) return '';
  const url = parseReference(input);
  let kind = url.kind;
  if (base && kind !== ABSOLUTE) {
    const baseUrl = parseReference(base);
    // Each kind inherits what it lacks from the base, the lesser kinds more of it.
    if (kind === EMPTY) url.hash = baseUrl.hash;
    if (kind <= HASH) url.query = baseUrl.query;
    if (kind <= RELATIVE_PATH) mergePaths(url, baseUrl);
    if (kind <= ABSOLUTE_PATH) {
      url.user = baseUrl.user;
      url.host = baseUrl.host;
      url.port = baseUrl.port;
    }
    url.scheme = baseUrl.scheme;
    if (baseUrl.kind > kind) kind = baseUrl.kind;
  }
  normalizePath(url, kind);
  const queryHash = url.query + url.hash;
  switch (kind) {
    case HASH:
    case QUERY:
      return queryHash;
    case RELATIVE_PATH: {
      const path = url.path.slice(1);
      if (!path) return queryHash || '.';
      if (startsRelative(base || input) && !startsRelative(path)) return `./${path}${queryHash}`;
      return path + queryHash;
    }
    case ABSOLUTE_PATH:
      return url.path + queryHash;
    default:
      return `${url.scheme}//${url.user}${url.host}${url.port}${url.path}${queryHash}`;
  }
}

/** The folder of a map's location, against which its sources resolve ("" for none). */
function locationFolder(mapUrl) {
  if (!mapUrl) return '';
  return mapUrl.slice(0, mapUrl.lastIndexOf('/') + 1);
}

/** The paths a map's sources resolve to, with its sourceRoot and its location. */
function resolveSources(sources, sourceRoot, mapUrl) {
  const folder = locationFolder(mapUrl);
  const prefix = sourceRoot ? `${sourceRoot}/` : '';
  return sources.map((source) => resolveUri(prefix + (source || ''), folder));
}

module.exports = { resolveUri, resolveSources };
