#pragma once

#include <node_api.h>

namespace zenvora::binding {

/// The class's construction callback: accepts the constructions made inside a
/// FactoryConstruction on this thread and throws "Class contains no `constructor`, can not new
/// it!" (without code) for every other one.
napi_value construct_instance(napi_env env, napi_callback_info info);

/// While alive, lets construct_instance accept constructions on the current thread.
class FactoryConstruction {
 public:
  /// Opens the window in which this thread's constructions are accepted.
  FactoryConstruction() noexcept;
  /// Gives the window back the state it had before, so that a construction made inside another
  /// one (a subclass constructor calling a static method) leaves the outer one open.
  ~FactoryConstruction();
  FactoryConstruction(const FactoryConstruction&) = delete;
  FactoryConstruction& operator=(const FactoryConstruction&) = delete;

 private:
  bool was_open_;
};

}  // namespace zenvora::binding
