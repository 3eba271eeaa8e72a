#pragma once

#include <node_api.h>

#include <string>
#include <string_view>

#include "zenvora/parallel/binding_error.h"

namespace zenvora::binding {

/// A failure on its way to JavaScript: the numeric value of a Node-API status and the reason that
/// becomes the error's message.
struct NodeApiError {
  /// The value recorded for any status that Node-API reports beyond the ones named here. Kept as
  /// an int because 1024 lies outside the range of the napi_status enumeration.
  static constexpr int kUnknownStatus = 1024;

  /// An error with `reported` (recorded as kUnknownStatus when above napi_would_deadlock) and
  /// `why`.
  NodeApiError(napi_status reported, std::string why);

  int status;
  std::string reason;
};

/// The name of a recorded status as JavaScript sees it in an error's `code` ("InvalidArg",
/// "Unknown" for every value without a name).
std::string_view status_name(int status) noexcept;

/// A binding failure as a GenericFailure carrying "[Zenvora-SourceMap] " + the kind's text.
NodeApiError to_node_api_error(parallel::BindingError error);

}  // namespace zenvora::binding
