'use strict';
// A tiny native module standing in for "other native code" in the same process: it makes
// external values with payloads and data pointers of its choice, reads the data pointer and the
// payload of one, and wraps and type-tags objects with data of its own. It is
// compiled on first use with the system C compiler; `load()` gives null when that is not
// possible, and the tests that need it skip.
const { compileAddon } = require('./compile_addon.js');

const source = String.raw`
#include <node_api.h>
#include <stdint.h>
#include <stdlib.h>

static void release(napi_env env, void* data, void* hint) { (void)env; (void)hint; free(data); }

static napi_value first_argument(napi_env env, napi_callback_info info) {
  size_t argc = 1;
  napi_value argument = NULL;
  napi_get_cb_info(env, info, &argc, &argument, NULL, NULL);
  return argument;
}

/* externalWithPayload(tag: bigint, target: bigint): an external over a 16-byte {tag, target}. */
static napi_value external_with_payload(napi_env env, napi_callback_info info) {
  size_t argc = 2;
  napi_value argv[2];
  napi_get_cb_info(env, info, &argc, argv, NULL, NULL);
  uint64_t* payload = malloc(2 * sizeof(uint64_t));
  bool lossless = false;
  napi_get_value_bigint_uint64(env, argv[0], &payload[0], &lossless);
  napi_get_value_bigint_uint64(env, argv[1], &payload[1], &lossless);
  napi_value external;
  napi_create_external(env, payload, release, NULL, &external);
  return external;
}

/* externalWithNullData(): an external whose data pointer is null. */
static napi_value external_with_null_data(napi_env env, napi_callback_info info) {
  (void)info;
  napi_value external;
  napi_create_external(env, NULL, NULL, NULL, &external);
  return external;
}

/* externalAt(address: bigint): an external whose data pointer is that address, read by no one. */
static napi_value external_at(napi_env env, napi_callback_info info) {
  uint64_t address = 0;
  bool lossless = false;
  napi_get_value_bigint_uint64(env, first_argument(env, info), &address, &lossless);
  napi_value external;
  napi_create_external(env, (void*)(uintptr_t)address, NULL, NULL, &external);
  return external;
}

/* externalWithBytes(length: number): an external over a zeroed block of that many bytes. */
static napi_value external_with_bytes(napi_env env, napi_callback_info info) {
  uint32_t length = 0;
  napi_get_value_uint32(env, first_argument(env, info), &length);
  napi_value external;
  napi_create_external(env, calloc(1, length), release, NULL, &external);
  return external;
}

/* payloadOf(external): the 16-byte {tag, target} at the external's data pointer, as bigints. */
static napi_value payload_of(napi_env env, napi_callback_info info) {
  void* data = NULL;
  napi_get_value_external(env, first_argument(env, info), &data);
  const uint64_t* payload = data;
  napi_value result, tag, target;
  napi_create_array_with_length(env, 2, &result);
  napi_create_bigint_uint64(env, payload[0], &tag);
  napi_create_bigint_uint64(env, payload[1], &target);
  napi_set_element(env, result, 0, tag);
  napi_set_element(env, result, 1, target);
  return result;
}

/* dataOf(external): the external's data pointer, as a bigint. */
static napi_value data_of(napi_env env, napi_callback_info info) {
  void* data = NULL;
  napi_get_value_external(env, first_argument(env, info), &data);
  napi_value result;
  napi_create_bigint_uint64(env, (uint64_t)(uintptr_t)data, &result);
  return result;
}

/* typeTag(object): sets a type tag of this module on object; true on success. */
static napi_value type_tag(napi_env env, napi_callback_info info) {
  static const napi_type_tag tag = {0x666f726569676e21ULL, 0x6164646f6e2d7467ULL};
  napi_status status = napi_type_tag_object(env, first_argument(env, info), &tag);
  napi_value result;
  napi_get_boolean(env, status == napi_ok, &result);
  return result;
}

/* wrap(object): wraps object with a small block of foreign data; true on success. */
static napi_value wrap(napi_env env, napi_callback_info info) {
  int* data = calloc(1, sizeof(int));
  napi_status status = napi_wrap(env, first_argument(env, info), data, release, NULL, NULL);
  if (status != napi_ok) free(data);
  napi_value result;
  napi_get_boolean(env, status == napi_ok, &result);
  return result;
}

NAPI_MODULE_INIT() {
  napi_property_descriptor functions[] = {
      {"externalWithPayload", NULL, external_with_payload, NULL, NULL, NULL, napi_default, NULL},
      {"externalWithNullData", NULL, external_with_null_data, NULL, NULL, NULL, napi_default, NULL},
      {"externalAt", NULL, external_at, NULL, NULL, NULL, napi_default, NULL},
      {"externalWithBytes", NULL, external_with_bytes, NULL, NULL, NULL, napi_default, NULL},
      {"payloadOf", NULL, payload_of, NULL, NULL, NULL, napi_default, NULL},
      {"dataOf", NULL, data_of, NULL, NULL, NULL, napi_default, NULL},
      {"typeTag", NULL, type_tag, NULL, NULL, NULL, napi_default, NULL},
      {"wrap", NULL, wrap, NULL, NULL, NULL, napi_default, NULL},
  };
  napi_define_properties(env, exports, sizeof functions / sizeof functions[0], functions);
  return exports;
}
`;

let loaded;

/** The foreign module, or null when it cannot be built here. */
function load() {
  if (loaded === undefined) loaded = compileAddon('foreign', source);
  return loaded;
}

module.exports = { load };
