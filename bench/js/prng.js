'use strict';
// A small seeded pseudo-random generator (mulberry32): the benchmark inputs must be the same on
// every machine and every run, so nothing here may depend on Math.random or the clock.

/** Returns a generator of uniform numbers in [0, 1) determined entirely by `seed`. */
function createRandom(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    /** An integer in [low, high], both included. */
    int: (low, high) => low + Math.floor(next() * (high - low + 1)),
    /** True with probability `p`. */
    chance: (p) => next() < p,
    /** One element of `list`. */
    pick: (list) => list[Math.floor(next() * list.length)],
  };
}

module.exports = { createRandom };
