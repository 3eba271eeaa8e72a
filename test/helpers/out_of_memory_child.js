'use strict';
// Run in a child process under an address-space limit: starts the pool's threads while there is
// room for their stacks, then merges (or remaps) one input chosen to need far more memory than
// the limit leaves, and after it a small chain. Prints one JSON line: the error of the large merge (or
// "merged"), and the document of the small one.
const { SourceMap } = require('./addon.js');

const small = JSON.stringify({ mappings: 'AAAA', sources: ['small.js'] });

// Texts built by concatenation rather than JSON.stringify, so that the JavaScript heap holds
// little more than the text itself.
const inputs = {
  // Every ';' starts a generated line, and every line costs the engine tens of bytes.
  lines: (n) => `{"mappings":"${';'.repeat(n)}AAAA","sources":["far.js"]}`,
  // Every element of `sources` costs the reader and the engine tens of bytes.
  sources: (n) => `{"mappings":"AAAA","sources":[${'"",'.repeat(n)}"a.js"]}`,
  // A JSON parser reserves room for the worst case, many times the text.
  text: (n) => `{"mappings":"AAAA","sources":["a.js"],"x":"${'x'.repeat(n)}"}`,
};

function describe(call) {
  try {
    call();
    return 'merged';
  } catch (error) {
    return { code: error.code, message: error.message };
  }
}

// A chain of two 2 MB maps, which the pool reads and builds with all of its threads: they are
// started here, before the limit is near, as a long-running process would have them.
function startPoolThreads() {
  const long = JSON.stringify({ mappings: 'AAAA,'.repeat(400000) + 'AAAA', sources: ['a.js'] });
  SourceMap.mergeMaps([long, long]).toString();
}

const [input, count, through] = process.argv.slice(2);
if (input === 'baseline') {
  startPoolThreads();
  const status = require('node:fs').readFileSync('/proc/self/status', 'utf8');
  process.stdout.write(`${/VmPeak:\s*(\d+) kB/.exec(status)[1]}\n`);
} else {
  startPoolThreads();
  const text = inputs[input](Number(count));
  let large;
  let after;
  if (through === 'remapping') {
    // The remapping entry, given the same text as a map without a loader to call.
    const { remapping } = require('./remapping.js');
    large = describe(() => remapping(text, () => null));
    after = remapping([small, small], () => null).toString();
  } else {
    // A single element is read and built on the calling thread; beside a small one, on the pool.
    const chain = through === 'pool' ? [small, text] : [text];
    large = describe(() => SourceMap.mergeMaps(chain));
    after = SourceMap.mergeMaps([small, small]).toString();
  }
  process.stdout.write(`${JSON.stringify({ large, after })}\n`);
}
