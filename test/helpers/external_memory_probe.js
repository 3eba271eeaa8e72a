'use strict';
// A probe of V8's external-memory counter, the total that native modules report with
// napi_adjust_external_memory: adjusting it by 0 gives the total. Compiled on first use;
// `externalMemory()` gives null when the probe cannot be built here.
const { compileAddon } = require('./compile_addon.js');

const source = String.raw`
#include <node_api.h>

static napi_value external_memory(napi_env env, napi_callback_info info) {
  (void)info;
  int64_t total = 0;
  napi_adjust_external_memory(env, 0, &total);
  napi_value result;
  napi_create_int64(env, total, &result);
  return result;
}

NAPI_MODULE_INIT() {
  napi_property_descriptor property = {"externalMemory", NULL, external_memory, NULL, NULL, NULL,
                                       napi_default, NULL};
  napi_define_properties(env, exports, 1, &property);
  return exports;
}
`;

let probe;

/** V8's external-memory total in bytes, or null when the probe cannot be built. */
function externalMemory() {
  if (probe === undefined) probe = compileAddon('external-memory', source);
  return probe === null ? null : probe.externalMemory();
}

module.exports = { externalMemory };
