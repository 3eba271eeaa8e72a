/*
 * Carries failures to JavaScript as a status number, a reason and an optional map index, and gives
 * the numbers their names. The constructor and the name lookup share one range check against the
 * name table, so a status without a name is stored as kUnknownStatus and later reads as "Unknown".
 */
#include "node_api_error.h"

#include <array>
#include <utility>

namespace zenvora::binding {
namespace {

// Indexed by the numeric value of napi_status, 0 (napi_ok) to 21 (napi_would_deadlock).
constexpr std::array<std::string_view, 22> kStatusNames = {
    "Ok",
    "InvalidArg",
    "ObjectExpected",
    "StringExpected",
    "NameExpected",
    "FunctionExpected",
    "NumberExpected",
    "BooleanExpected",
    "ArrayExpected",
    "GenericFailure",
    "PendingException",
    "Cancelled",
    "EscapeCalledTwice",
    "HandleScopeMismatch",
    "CallbackScopeMismatch",
    "QueueFull",
    "Closing",
    "BigintExpected",
    "DateExpected",
    "ArrayBufferExpected",
    "DetachableArraybufferExpected",
    "WouldDeadlock",
};

// The table's size sets the upper limit: 21 is known, 22 is not. A name therefore has to sit at
// the position of its status.
bool is_known(int status) noexcept {
  return status >= 0 && static_cast<std::size_t>(status) < kStatusNames.size();
}

}  // namespace

NodeApiError::NodeApiError(napi_status reported, std::string why, std::optional<std::size_t> index)
    : status(is_known(static_cast<int>(reported)) ? static_cast<int>(reported) : kUnknownStatus),
      reason(std::move(why)),
      map_index(index) {}

std::string_view status_name(int status) noexcept {
  // kUnknownStatus (1024) ends here too, being past the table.
  if (!is_known(status)) return "Unknown";
  return kStatusNames[static_cast<std::size_t>(status)];
}

NodeApiError to_node_api_error(parallel::BindingError error) {
  const napi_status status = error.kind == parallel::BindingErrorKind::InvalidInput
                                 ? napi_invalid_arg
                                 : napi_generic_failure;
  return NodeApiError(status, error.reason(), error.map_index);
}

}  // namespace zenvora::binding
