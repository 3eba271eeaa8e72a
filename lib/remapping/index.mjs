// The ES module form of zenvora-sourcemap/remapping.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const remapping = require('./index.js');

export default remapping;
export { remapping };
