#pragma once

#include <new>
#include <stdexcept>
#include <type_traits>

#include "zenvora/parallel/binding_error.h"

namespace zenvora::parallel {

/// Returns `work()`, or `fallback()` when the work runs out of memory: an allocation throws
/// std::bad_alloc, or a container is asked for more than it can ever hold (std::length_error).
/// Everything the work allocated is released by the time `fallback` runs.
template <class Work, class Fallback>
std::invoke_result_t<Work&> on_out_of_memory(Work&& work, Fallback&& fallback) {
  // The fallback runs after the handler has ended, so the exception object is gone too.
  try {
    return work();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return fallback();
}

/// Returns `work()`, or an OutOfMemory BindingError when it runs out of memory; the work's
/// result type must take a BindingError.
template <class Work>
std::invoke_result_t<Work&> catch_out_of_memory(Work&& work) {
  return on_out_of_memory(work, [] { return BindingError::out_of_memory(); });
}

}  // namespace zenvora::parallel
