/*
 * Registers the four functions that JavaScript calls: `read` makes documents, `trace` consumes
 * them, `release` frees those left over, and `json` writes the text of a traced result.
 */
#include <node_api.h>

#include <array>

#include "js_string.h"
#include "read_method.h"
#include "trace_method.h"

NAPI_MODULE_INIT() {
  // With napi_enumerable alone the functions can be listed but neither overwritten nor
  // reconfigured from JavaScript.
  const std::array<napi_property_descriptor, 4> functions = {{
      {"json", nullptr, zenvora::remapping::json_method, nullptr, nullptr, nullptr, napi_enumerable,
       nullptr},
      {"read", nullptr, zenvora::remapping::read_method, nullptr, nullptr, nullptr, napi_enumerable,
       nullptr},
      {"release", nullptr, zenvora::remapping::release_method, nullptr, nullptr, nullptr,
       napi_enumerable, nullptr},
      {"trace", nullptr, zenvora::remapping::trace_method, nullptr, nullptr, nullptr,
       napi_enumerable, nullptr},
  }};
  if (napi_define_properties(env, exports, functions.size(), functions.data()) != napi_ok) {
    napi_throw_error(env, nullptr, "zenvora-sourcemap/remapping: the module failed to register");
  }
  zenvora::binding::install_one_byte_test(env);
  return exports;
}
