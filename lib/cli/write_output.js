'use strict';
const fs = require('node:fs');
const { CliError } = require('./errors');
const { describeFsError, displayPath } = require('./read_file');
const { excludeSourcesContent } = require('./exclude_content');

const DATA_URL_PREFIX = 'data:application/json;charset=utf-8;base64,';

/** The text to write for a merged map: its JSON document or its data: URL. */
function renderMergedMap(merged, { url, excludeContent }) {
  if (!excludeContent) return url ? merged.toUrl() : merged.toString();
  return renderDocument(excludeSourcesContent(merged.toString()), { url });
}

/** The text to write for a composed document: as it is, or as a data: URL. */
function renderDocument(document, { url }) {
  return url ? DATA_URL_PREFIX + Buffer.from(document, 'utf8').toString('base64') : document;
}

/**
 * Writes `text` to `file` exactly as given, or to standard output followed by a line break
 * when no file is named.
 */
function writeOutput(text, file) {
  if (file === undefined) {
    process.stdout.write(`${text}\n`);
    return;
  }
  try {
    fs.writeFileSync(file, text);
  } catch (error) {
    throw new CliError(`cannot write ${displayPath(file)}: ${describeFsError(error)}`);
  }
}

module.exports = { renderMergedMap, renderDocument, writeOutput };
