'use strict';
// Names that all share one value of libstdc++'s std::hash for strings on 64-bit targets
// (_Hash_bytes, a MurmurHash2 variant with seed 0xc70f6907). Each 8-byte block goes through a
// bijection and is mixed into the state by xor and an odd multiplication, so the block that
// leads from any state to a chosen one can be computed. A 32-byte name is two halves: a free
// block and the block that leads to a fixed middle state, then a free block and the block that
// leads from there to a fixed end state. Every first half goes with every second half, so a few
// hundred of each make the whole set. Only halves whose computed block is ASCII are kept, so
// each name is valid UTF-8 and survives JSON.

const MASK = (1n << 64n) - 1n;
const MUL = (0xc6a4a793n << 32n) + 0x5bd1e995n;
const SEED = 0xc70f6907n;
const NAME_BYTES = 32;

/** The inverse of an odd number modulo 2^64, by Newton's iteration. */
function inverse(odd) {
  let x = odd;
  for (let i = 0; i < 6; i += 1) x = (x * (2n - odd * x)) & MASK;
  return x;
}

const MUL_INVERSE = inverse(MUL);

// v ^ (v >> 47) undoes itself, since 2 * 47 >= 64.
const shiftMix = (v) => v ^ (v >> 47n);
const scramble = (block) => (shiftMix((block * MUL) & MASK) * MUL) & MASK;
const unscramble = (value) => (shiftMix((value * MUL_INVERSE) & MASK) * MUL_INVERSE) & MASK;
const step = (state, block) => ((state ^ scramble(block)) * MUL) & MASK;

function blockOf(bytes, offset) {
  let value = 0n;
  for (let i = 7; i >= 0; i -= 1) value = (value << 8n) | BigInt(bytes[offset + i]);
  return value;
}

function bytesOf(block) {
  return Array.from({ length: 8 }, (_, i) => Number((block >> BigInt(8 * i)) & 0xffn));
}

/** std::hash<std::string> of libstdc++ on x86-64 for `bytes`, as a BigInt. */
function libstdcxxHash(bytes) {
  const whole = bytes.length & ~7;
  let state = SEED ^ ((BigInt(bytes.length) * MUL) & MASK);
  for (let offset = 0; offset < whole; offset += 8) state = step(state, blockOf(bytes, offset));
  if (bytes.length > whole) {
    let tail = 0n;
    for (let i = bytes.length - 1; i >= whole; i -= 1) tail = (tail << 8n) | BigInt(bytes[i]);
    state = ((state ^ tail) * MUL) & MASK;
  }
  return shiftMix((shiftMix(state) * MUL) & MASK);
}

/** `count` pairs of ASCII blocks that lead from state `from` to state `to`, as 16 bytes each. */
function halves(count, from, to, tag) {
  const found = [];
  const wanted = (to * MUL_INVERSE) & MASK;
  for (let attempt = 0; found.length < count; attempt += 1) {
    const free = Buffer.from(`${tag}${attempt.toString(36).padStart(7, '0')}`, 'latin1');
    const fixed = bytesOf(unscramble(wanted ^ step(from, blockOf(free, 0))));
    if (fixed.every((byte) => byte < 0x80)) found.push([...free, ...fixed]);
  }
  return found;
}

/** `count` distinct 32-byte ASCII names that share one libstdc++ std::hash value. */
function collidingNames(count) {
  const side = Math.ceil(Math.sqrt(count));
  const start = SEED ^ ((BigInt(NAME_BYTES) * MUL) & MASK);
  const middle = 0x0123456789abcdefn;
  const firsts = halves(side, start, middle, 'p');
  const seconds = halves(side, middle, middle, 's');
  const names = [];
  for (const first of firsts) {
    for (const second of seconds) {
      if (names.length === count) return names;
      names.push(Buffer.from([...first, ...second]).toString('latin1'));
    }
  }
  return names;
}

module.exports = { collidingNames, libstdcxxHash };
