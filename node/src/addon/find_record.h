#pragma once

#include <node_api.h>

#include "instance_record.h"
#include "node_api_error.h"
#include "zenvora/sourcemap/result.h"

namespace zenvora::binding {

/// How a method uses the record it finds; selects only the failure text.
enum class RecordAccess { Reading, Writing };

/// The record wrapped in `receiver`. Fails with InvalidArg for an object that is not tagged as
/// an instance of this module, and with Node-API's status when it holds no record.
Result<InstanceRecord*, NodeApiError> find_record(napi_env env, napi_value receiver,
                                                  RecordAccess access);

/// As find_record with reading access, giving a further owner of the record.
Result<SharedRecord, NodeApiError> find_shared_record(napi_env env, napi_value receiver);

}  // namespace zenvora::binding
