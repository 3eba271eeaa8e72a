#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace zenvora {

/// The outcome of an operation that can fail: either a value of type T or one error of type E.
/// Errors are values throughout the engine and the layers above it; nothing is thrown.
template <class T, class E>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<T, E>, "value and error types must differ");

 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit

  bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }

  E& error() & { return std::get<1>(state_); }
  const E& error() const& { return std::get<1>(state_); }
  E&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, E> state_;
};

/// The outcome of an operation that gives nothing back on success.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)) {}  // NOLINT: implicit

  bool ok() const noexcept { return !error_.has_value(); }
  explicit operator bool() const noexcept { return ok(); }

  E& error() & { return *error_; }
  const E& error() const& { return *error_; }
  E&& error() && { return std::move(*error_); }

 private:
  std::optional<E> error_;
};

}  // namespace zenvora

#define ZV_CONCAT_INNER_(a, b) a##b
#define ZV_CONCAT_(a, b) ZV_CONCAT_INNER_(a, b)

/// Returns the error of the Result `expr` from the enclosing function when it failed.
#define ZV_TRY(expr)                            \
  do {                                          \
    if (auto zv_try_ = (expr); !zv_try_.ok()) { \
      return std::move(zv_try_).error();        \
    }                                           \
  } while (false)

/// Evaluates the Result `expr`: returns its error from the enclosing function when it failed,
/// else declares or assigns `lhs` from its value, as in `ZV_ASSIGN_OR_RETURN(auto map, f())`.
#define ZV_ASSIGN_OR_RETURN(lhs, expr) \
  ZV_ASSIGN_OR_RETURN_IMPL_(ZV_CONCAT_(zv_result_, __LINE__), lhs, expr)

#define ZV_ASSIGN_OR_RETURN_IMPL_(result, lhs, expr)  \
  auto result = (expr);                               \
  if (!result.ok()) return std::move(result).error(); \
  lhs = std::move(result).value()

/// As ZV_TRY, but the error passes through `annotate` (a callable taking the error and giving
/// the one to return, which adds context) on its way up; `annotate` is evaluated only on failure.
#define ZV_TRY_WITH(expr, annotate)                  \
  do {                                               \
    if (auto zv_try_ = (expr); !zv_try_.ok()) {      \
      return (annotate)(std::move(zv_try_).error()); \
    }                                                \
  } while (false)

/// As ZV_ASSIGN_OR_RETURN, but the error passes through `annotate` as in ZV_TRY_WITH.
#define ZV_ASSIGN_OR_RETURN_WITH(lhs, expr, annotate) \
  ZV_ASSIGN_OR_RETURN_WITH_IMPL_(ZV_CONCAT_(zv_result_, __LINE__), lhs, expr, annotate)

#define ZV_ASSIGN_OR_RETURN_WITH_IMPL_(result, lhs, expr, annotate) \
  auto result = (expr);                                             \
  if (!result.ok()) return (annotate)(std::move(result).error());   \
  lhs = std::move(result).value()
