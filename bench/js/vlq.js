'use strict';
// Base64 VLQ coding of the "mappings" field, for building benchmark inputs and for decoding both
// modules' outputs in the equivalence check.

const DIGITS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const DIGIT_VALUE = new Int8Array(128).fill(-1);
for (let i = 0; i < DIGITS.length; i++) DIGIT_VALUE[DIGITS.charCodeAt(i)] = i;

function appendNumber(parts, value) {
  let u = value < 0 ? (-value << 1) | 1 : value << 1;
  do {
    let digit = u & 31;
    u >>>= 5;
    if (u > 0) digit |= 32;
    parts.push(DIGITS[digit]);
  } while (u > 0);
}

/**
 * Encodes `lines` (one array per generated line of segments [column] or
 * [column, source, line, column] or [column, source, line, column, name], sorted by column) as a
 * mappings text.
 */
function encodeMappings(lines) {
  const parts = [];
  let source = 0;
  let originalLine = 0;
  let originalColumn = 0;
  let name = 0;
  for (let i = 0; i < lines.length; i++) {
    if (i > 0) parts.push(';');
    let column = 0;
    const segments = lines[i];
    for (let j = 0; j < segments.length; j++) {
      const segment = segments[j];
      if (j > 0) parts.push(',');
      appendNumber(parts, segment[0] - column);
      column = segment[0];
      if (segment.length < 4) continue;
      appendNumber(parts, segment[1] - source);
      appendNumber(parts, segment[2] - originalLine);
      appendNumber(parts, segment[3] - originalColumn);
      source = segment[1];
      originalLine = segment[2];
      originalColumn = segment[3];
      if (segment.length < 5) continue;
      appendNumber(parts, segment[4] - name);
      name = segment[4];
    }
  }
  return parts.join('');
}

/** Decodes a mappings text into the line arrays that encodeMappings takes (fields absolute). */
function decodeMappings(text) {
  const lines = [[]];
  const state = [0, 0, 0, 0, 0];
  let segment = [];
  let position = 0;
  const finishSegment = () => {
    if (segment.length > 0) lines[lines.length - 1].push(segment);
    segment = [];
  };
  while (position < text.length) {
    const code = text.charCodeAt(position);
    if (code === 44 /* , */ || code === 59 /* ; */) {
      finishSegment();
      if (code === 59) {
        lines.push([]);
        state[0] = 0;
      }
      position++;
      continue;
    }
    let value = 0;
    let shift = 0;
    let digit;
    do {
      digit = DIGIT_VALUE[text.charCodeAt(position++)];
      value += (digit & 31) * 2 ** shift;
      shift += 5;
    } while (digit & 32);
    const delta = value % 2 === 1 ? -(value - 1) / 2 : value / 2;
    const field = segment.length;
    state[field] += delta;
    segment.push(state[field]);
  }
  finishSegment();
  return lines;
}

module.exports = { encodeMappings, decodeMappings };
