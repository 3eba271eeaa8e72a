// Type declarations of the ES module entry (index.mjs): the same names as index.d.ts, and no
// default export, since index.mjs has none.
export * from './index.js';
