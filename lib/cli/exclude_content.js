'use strict';

const CONTENT_KEY = ',"sourcesContent":[';
const DOCUMENT_END = '],"file":null}';

/**
 * The document text with an empty sourcesContent array, every other byte unchanged.
 * The module writes its keys in a fixed order and escapes every quotation mark inside strings,
 * so the first unescaped `,"sourcesContent":[` is the key itself and the array runs to the
 * closing `],"file":null}`.
 */
function excludeSourcesContent(document) {
  const start = document.indexOf(CONTENT_KEY);
  if (start < 0 || !document.endsWith(DOCUMENT_END)) {
    throw new Error('unexpected document layout: sourcesContent not found');
  }
  return document.slice(0, start + CONTENT_KEY.length) + DOCUMENT_END;
}

module.exports = { excludeSourcesContent };
