'use strict';
const { CliError } = require('./errors');

const BASE64_TEXT = /^[A-Za-z0-9+/]*={0,2}$/;

function isDataUrl(url) {
  return url.slice(0, 5).toLowerCase() === 'data:';
}

/**
 * Decodes the payload of a data: URL (data:[<media type>][;base64],<data>) as UTF-8 text:
 * base64 when the last parameter is "base64", percent-encoded otherwise.
 * Throws a CliError for a URL without a comma, bad base64 or bad percent escapes.
 */
function decodeDataUrl(url, label) {
  const comma = url.indexOf(',');
  if (comma < 0) throw new CliError(`${label}: malformed data: URL (no comma)`);
  const parameters = url.slice(5, comma).split(';');
  const payload = url.slice(comma + 1);
  if (parameters[parameters.length - 1].trim().toLowerCase() === 'base64') {
    // Buffer skips characters outside the alphabet silently; a corrupt URL must not pass.
    if (!BASE64_TEXT.test(payload)) throw new CliError(`${label}: invalid base64 in data: URL`);
    return Buffer.from(payload, 'base64').toString('utf8');
  }
  try {
    return decodeURIComponent(payload);
  } catch {
    throw new CliError(`${label}: invalid percent escape in data: URL`);
  }
}

module.exports = { isDataUrl, decodeDataUrl };
