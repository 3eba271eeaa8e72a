#include "js_values.h"

#include <algorithm>

#include "js_string.h"
#include "utf16_text.h"
#include "zenvora/parallel/binding_error.h"

namespace zenvora::remapping {

namespace {

/// A buffer of UTF-16 units that grows as needed.
struct UnitBuffer {
  std::unique_ptr<char16_t[]> units;
  std::size_t capacity = 0;
};

// The units of the last text read are kept for the next one, on each JavaScript thread: a large
// buffer asked from the system anew for every map would have its every page faulted in again,
// which costs more than the copy itself. Beyond this many units the buffer is let go.
constexpr std::size_t kKeptUnits = std::size_t{16} << 20;

thread_local UnitBuffer kept;

UnitBuffer& kept_units(std::size_t count) {
  if (kept.capacity < count) {
    kept.units.reset();
    kept.units = std::make_unique_for_overwrite<char16_t[]>(count);
    kept.capacity = count;
  }
  return kept;
}

void release_kept_units() {
  if (kept.capacity > kKeptUnits) kept = UnitBuffer{};
}

// Made when the module is loaded, so that reporting that memory ran out allocates nothing.
const std::string kOutOfMemoryReason = parallel::BindingError::out_of_memory().reason();

napi_value null_value(napi_env env) {
  napi_value null = nullptr;
  napi_get_null(env, &null);
  return null;
}

}  // namespace

// Taken as UTF-16 and converted here, in pieces on the pool for long texts: V8's own UTF-8
// conversion is several times slower, above all for strings with characters above U+00FF.
std::optional<Utf8Buffer> read_utf8(napi_env env, napi_value value, std::size_t padding,
                                    const char* what) {
  std::size_t length = 0;
  if (napi_get_value_string_utf16(env, value, nullptr, 0, &length) != napi_ok) {
    throw_message(env, std::string(what) + " is not a string");
    return std::nullopt;
  }
  // Node-API writes a terminating zero unit after the text, which the buffer size must count.
  UnitBuffer& units = kept_units(length + 1);
  if (failed(env, napi_get_value_string_utf16(env, value, units.units.get(), length + 1, &length),
             "reading a string")) {
    return std::nullopt;
  }
  // Every character is kept, U+0000 included, as @jridgewell/remapping keeps it.
  chain::InputText text = binding::to_padded_utf8(std::u16string_view(units.units.get(), length),
                                                  padding, binding::NulCharacter::kKept);
  release_kept_units();
  return Utf8Buffer{std::move(text.storage), text.length, text.capacity};
}

std::optional<std::string> read_string(napi_env env, napi_value value, const char* what) {
  auto buffer = read_utf8(env, value, 0, what);
  if (!buffer) return std::nullopt;
  return std::string(buffer->bytes.get(), buffer->size);
}

napi_value make_string(napi_env env, std::string_view text) {
  napi_value result = nullptr;
  if (failed(env, binding::create_string(env, text, &result), "making a string")) return nullptr;
  return result;
}

napi_value make_array(napi_env env, std::initializer_list<napi_value> values) {
  return make_array(env, values.size(), [&](std::size_t i) { return values.begin()[i]; });
}

napi_value optional_string(napi_env env, std::optional<std::string_view> text) {
  if (text) return make_string(env, *text);
  napi_value undefined = nullptr;
  napi_get_undefined(env, &undefined);
  return undefined;
}

napi_value nullable_strings(napi_env env,
                            const std::vector<std::optional<std::string_view>>& texts) {
  return make_array(env, texts.size(), [&](std::size_t i) {
    return texts[i] ? make_string(env, *texts[i]) : null_value(env);
  });
}

napi_value throw_out_of_memory(napi_env env) noexcept {
  bool pending = false;
  napi_is_exception_pending(env, &pending);
  if (!pending) napi_throw_error(env, "GenericFailure", kOutOfMemoryReason.c_str());
  return nullptr;
}

napi_value throw_message(napi_env env, const std::string& message) {
  napi_throw_error(env, nullptr, message.c_str());
  return nullptr;
}

bool first_argument(napi_env env, napi_callback_info info, napi_value& argument) {
  std::size_t argc = 1;
  return !failed(env, napi_get_cb_info(env, info, &argc, &argument, nullptr, nullptr),
                 "reading the arguments");
}

bool failed(napi_env env, napi_status status, const char* step) {
  if (status == napi_ok) return false;
  bool pending = false;
  napi_is_exception_pending(env, &pending);
  if (!pending) throw_message(env, std::string("Node-API failed while ") + step);
  return true;
}

}  // namespace zenvora::remapping
