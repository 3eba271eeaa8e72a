#include "js_input.h"

#include <memory>
#include <string_view>
#include <utility>

namespace zenvora::binding {
namespace {

/// UTF-16 units read from a string, in storage that can be read into again.
struct UnitBuffer {
  std::unique_ptr<char16_t[]> units;
  std::size_t capacity = 0;
  std::size_t length = 0;
};

// Taken as UTF-16 rather than UTF-8: V8 holds a string with any character above U+00FF in two
// bytes per character, and its own conversion of such a string to UTF-8 is many times slower
// than this copy followed by our conversion (on the pool for long texts).
napi_status read_units(napi_env env, napi_value value, UnitBuffer& buffer) {
  std::size_t length = 0;
  napi_status status = napi_get_value_string_utf16(env, value, nullptr, 0, &length);
  if (status != napi_ok) return status;
  // Node-API writes a terminating zero unit after the text, which the buffer size must count.
  if (buffer.capacity < length + 1) {
    buffer.units.reset();
    buffer.units = std::make_unique_for_overwrite<char16_t[]>(length + 1);
    buffer.capacity = length + 1;
  }
  status = napi_get_value_string_utf16(env, value, buffer.units.get(), length + 1, &buffer.length);
  return status;
}

// The units of the last text read are kept for the next one, on each JavaScript thread: a large
// buffer asked from the system anew for every map would have its every page faulted in again,
// which costs more than the copy itself. Beyond this many units the buffer is let go.
constexpr std::size_t kKeptUnits = std::size_t{16} << 20;

thread_local UnitBuffer kept;

/// The units of `value` in the kept buffer.
Result<std::u16string_view, napi_status> kept_units(napi_env env, napi_value value) {
  const napi_status status = read_units(env, value, kept);
  if (status != napi_ok) return status;
  return std::u16string_view(kept.units.get(), kept.length);
}

void release_kept_units() {
  if (kept.capacity > kKeptUnits) kept = UnitBuffer{};
}

// Up to this many units a text is converted at once on the calling thread; longer ones go
// through to_padded_utf8, in pieces on the pool.
constexpr std::size_t kDirectUnits = std::size_t{1} << 20;

}  // namespace

Result<std::uint32_t, NodeApiError> array_length(napi_env env, napi_value value,
                                                 std::string_view not_array) {
  bool is_array = false;
  napi_status status = napi_is_array(env, value, &is_array);
  if (status != napi_ok) return NodeApiError(status, "Failed to check given napi value is array");
  if (!is_array) return NodeApiError(napi_invalid_arg, std::string(not_array));
  std::uint32_t length = 0;
  status = napi_get_array_length(env, value, &length);
  if (status != napi_ok) return NodeApiError(status, "Failed to get Array length");
  return length;
}

Result<Utf16Text, napi_status> read_utf16(napi_env env, napi_value value) {
  UnitBuffer own;
  const napi_status status = read_units(env, value, own);
  if (status != napi_ok) return status;
  return Utf16Text{std::move(own.units), own.length};
}

Result<chain::InputText, napi_status> read_utf8(napi_env env, napi_value value, std::size_t padding,
                                                NulCharacter nul) {
  ZV_ASSIGN_OR_RETURN(const std::u16string_view units, kept_units(env, value));
  chain::InputText text = to_padded_utf8(units, padding, nul);
  release_kept_units();
  return text;
}

Result<std::string, napi_status> read_string(napi_env env, napi_value value, NulCharacter nul) {
  ZV_ASSIGN_OR_RETURN(const std::u16string_view units, kept_units(env, value));
  std::string text;
  if (units.size() <= kDirectUnits) {
    text.resize(measure_utf8(units, nul).bytes);
    text.resize(utf16_to_utf8(units, text.data(), nul));
  } else {
    const chain::InputText converted = to_padded_utf8(units, 0, nul);
    text.assign(converted.data, converted.length);
  }
  release_kept_units();
  return text;
}

}  // namespace zenvora::binding
