/*
 * Defines the `SourceMap` class for one JavaScript environment and puts it on the module's
 * exports. A table of descriptors ties the JavaScript names to native callbacks, and the module's
 * entry point hands it to Node-API.
 */
#include <node_api.h>

#include <array>

#include "call_frame.h"
#include "instance.h"
#include "js_string.h"
#include "methods.h"

namespace zenvora::binding {
namespace {

constexpr napi_property_descriptor method(const char* name, napi_callback callback,
                                          napi_property_attributes attributes) {
  return {name, nullptr, callback, nullptr, nullptr, nullptr, attributes, nullptr};
}

// The `napi_static` entries sit on the constructor, which they receive as `this` and construct
// from; the `napi_default` ones sit on the prototype and need a wrapped instance.
constexpr std::array<napi_property_descriptor, 7> kClassMethods = {
    method("mergeMaps", merge_maps_method, napi_static),
    method("newFromExternalSourcemap", new_from_external_sourcemap_method, napi_static),
    method("toComment", to_comment_method, napi_default),
    method("toExternalSourcemap", to_external_sourcemap_method, napi_default),
    method("toMap", to_map_method, napi_default),
    method("toString", to_string_method, napi_default),
    method("toUrl", to_url_method, napi_default),
};

constexpr const char* kRegisterFailure =
    "Failed to register class `SourceMap` generate by struct `SourceMap`";

void register_class(napi_env env, napi_value exports) {
  napi_value constructor = nullptr;
  napi_status status =
      napi_define_class(env, "SourceMap", NAPI_AUTO_LENGTH, construct_instance, nullptr,
                        kClassMethods.size(), kClassMethods.data(), &constructor);
  // Runs only once the class exists, so `status` keeps the first failure.
  if (status == napi_ok) status = napi_set_named_property(env, exports, "SourceMap", constructor);
  if (status != napi_ok) throw_error(env, NodeApiError(status, kRegisterFailure));
  install_one_byte_test(env);
}

}  // namespace
}  // namespace zenvora::binding

// Node-API runs this for each environment that loads the addon, so a worker thread gets its own
// constructor.
NAPI_MODULE_INIT() {
  zenvora::binding::register_class(env, exports);
  return exports;
}
