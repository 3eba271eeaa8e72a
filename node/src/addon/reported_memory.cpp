/*
 * Keeps the engine's external memory count in step with a byte total by sending signed
 * differences. The last total the engine accepted stays in bytes_, so the destructor can cancel
 * exactly that amount.
 */
#include "reported_memory.h"

#include <limits>

namespace zenvora::binding {
namespace {

std::int64_t as_change(std::size_t bytes) noexcept {
  constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(bytes < kMax ? bytes : kMax);
}

}  // namespace

ReportedMemory::ReportedMemory(napi_env env, std::size_t bytes) noexcept : env_(env) {
  update(bytes);
}

ReportedMemory::~ReportedMemory() { static_cast<void>(adjust(-bytes_)); }

void ReportedMemory::update(std::size_t bytes) noexcept {
  const std::int64_t target = as_change(bytes);
  // After 100 accepted bytes, update(40) sends -60. A refused change leaves bytes_ at 100, so the
  // next difference still starts from what the engine counts.
  if (adjust(target - bytes_)) bytes_ = target;
}

bool ReportedMemory::adjust(std::int64_t change) noexcept {
  if (change == 0) return true;
  // The engine's running total is of no use here.
  std::int64_t total = 0;
  return napi_adjust_external_memory(env_, change, &total) == napi_ok;
}

}  // namespace zenvora::binding
