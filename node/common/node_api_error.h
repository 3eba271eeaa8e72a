#pragma once

#include <node_api.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "zenvora/parallel/binding_error.h"

namespace zenvora::binding {

/// A failure on its way to JavaScript: the numeric value of a Node-API status, the reason that
/// becomes the error's message and the index of the map at fault, which becomes its `mapIndex`.
struct NodeApiError {
  /// The value recorded for any status that Node-API reports beyond the ones named here. Kept as
  /// an int because 1024 lies outside the range of the napi_status enumeration.
  static constexpr int kUnknownStatus = 1024;

  /// An error with `reported` (recorded as kUnknownStatus when above napi_would_deadlock) and
  /// `why`.
  NodeApiError(napi_status reported, std::string why,
               std::optional<std::size_t> index = std::nullopt);

  int status;
  std::string reason;
  std::optional<std::size_t> map_index;
};

/// The name of a recorded status as JavaScript sees it in an error's `code` ("InvalidArg",
/// "Unknown" for every value without a name).
std::string_view status_name(int status) noexcept;

/// A binding failure with its reason (BindingError::reason) and map index: an InvalidArg for
/// InvalidInput, a GenericFailure for every other kind.
NodeApiError to_node_api_error(parallel::BindingError error);

}  // namespace zenvora::binding
