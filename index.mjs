// The ES module entry. The addon is a CommonJS module whose exports Node cannot list statically,
// so the class is taken from the CommonJS entry and exported by name.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);

export const { SourceMap } = require('./index.js');
