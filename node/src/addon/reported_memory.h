#pragma once

#include <node_api.h>

#include <cstddef>
#include <cstdint>

namespace zenvora::binding {

/// Native bytes reported to the JavaScript engine as external memory of one environment, so that
/// its garbage collector weighs what the objects it holds keep alive natively. The report is
/// taken back when this is destroyed, which must happen on that environment's thread.
class ReportedMemory {
 public:
  /// Reports `bytes` to `env`.
  ReportedMemory(napi_env env, std::size_t bytes) noexcept;
  ~ReportedMemory();
  ReportedMemory(const ReportedMemory&) = delete;
  ReportedMemory& operator=(const ReportedMemory&) = delete;

  /// Reports the change from the bytes reported so far to `bytes`; kept as it was if refused.
  void update(std::size_t bytes) noexcept;

 private:
  /// Reports `change`; false when the engine refused it.
  bool adjust(std::int64_t change) noexcept;

  napi_env env_;
  std::int64_t bytes_ = 0;
};

}  // namespace zenvora::binding
