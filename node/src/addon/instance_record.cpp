/*
 * Measures the native record when it is taken over and again on request, passing each size to
 * `reported`.
 */
#include "instance_record.h"

#include <utility>

namespace zenvora::binding {

// `record` is declared before `reported`, so it is already filled when its size is measured.
InstanceRecord::InstanceRecord(napi_env env, core::NativeSourceMap native)
    : record(std::move(native)), reported(env, core::record_bytes(record)) {}

void InstanceRecord::report_size() noexcept { reported.update(core::record_bytes(record)); }

}  // namespace zenvora::binding
