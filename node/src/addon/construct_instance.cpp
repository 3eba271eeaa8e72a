#include "construct_instance.h"

namespace zenvora::binding {
namespace {

// Per thread: every worker thread has its own JavaScript environment, and a construction that
// one of them makes must not open the window for a direct construction on another.
thread_local bool from_factory = false;

}  // namespace

napi_value construct_instance(napi_env env, napi_callback_info /*info*/) {
  if (!from_factory) {
    napi_throw_error(env, nullptr, "Class contains no `constructor`, can not new it!");
  }
  return nullptr;
}

FactoryConstruction::FactoryConstruction() noexcept : was_open_(from_factory) {
  from_factory = true;
}

FactoryConstruction::~FactoryConstruction() { from_factory = was_open_; }

}  // namespace zenvora::binding
