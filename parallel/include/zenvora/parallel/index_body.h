#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace zenvora::parallel {

class IndexBody;

/// What IndexBody refers to: anything called with an index, other than an IndexBody itself.
template <class Body>
concept LoopBody = !std::is_same_v<std::remove_cvref_t<Body>, IndexBody> &&
                   std::is_invocable_v<Body&, std::size_t>;

/// A reference to the body of a parallel loop, called with each index: a pointer to the callable
/// and a function that calls it. Unlike a std::function it owns nothing and never allocates,
/// which a lambda capturing more than two references would make it do on every small call. The
/// callable must outlive the loop, as a lambda written in the call does.
class IndexBody {
 public:
  // Implicit, so that a lambda is passed as it is.
  template <LoopBody Body>
  IndexBody(Body&& body) noexcept  // NOLINT(google-explicit-constructor)
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(body)))),
        call_([](void* object, std::size_t index) {
          (*static_cast<std::remove_reference_t<Body>*>(object))(index);
        }) {}

  void operator()(std::size_t index) const { call_(object_, index); }

 private:
  void* object_;
  void (*call_)(void*, std::size_t);
};

}  // namespace zenvora::parallel
