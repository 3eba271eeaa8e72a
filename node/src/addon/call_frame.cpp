#include "call_frame.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "utf16_text.h"
#include "zenvora/core/binding_error.h"
#include "zenvora/core/thread_pool.h"

namespace zenvora::binding {
namespace {

// Made when the module is loaded, so that reporting that memory ran out allocates nothing.
const std::string kOutOfMemoryReason = core::BindingError::out_of_memory().reason();

napi_value make_string(napi_env env, std::string_view text) {
  napi_value value = nullptr;
  napi_create_string_utf8(env, text.data(), text.size(), &value);
  return value;
}

// The same string as napi_create_string_utf8 makes, made faster: V8 decodes UTF-8 with
// characters beyond ASCII at a fraction of the speed of a copy, so ASCII text is handed over as
// Latin-1 (byte for byte the same) and other valid UTF-8 is decoded here and handed over as
// UTF-16. Text that is not valid UTF-8 keeps V8's own decoding and its replacements.
napi_status create_string(napi_env env, std::string_view text, napi_value* value) {
  if (is_ascii(text)) return napi_create_string_latin1(env, text.data(), text.size(), value);
  const auto units = std::make_unique_for_overwrite<char16_t[]>(text.size());
  const auto length = utf8_to_utf16(text, units.get());
  if (!length) return napi_create_string_utf8(env, text.data(), text.size(), value);
  return napi_create_string_utf16(env, units.get(), *length, value);
}

// node_api_create_external_string_latin1 and _utf16 are experimental in Node.js 20 (from 20.4)
// and absent before: they are looked up in the running executable rather than linked, so that
// the addon loads on every Node.js and uses them where they exist. Both take the same arguments.
template <class Unit>
using CreateExternalString = napi_status (*)(napi_env env, Unit* str, std::size_t length,
                                             napi_finalize finalize_callback, void* finalize_hint,
                                             napi_value* result, bool* copied);

template <class Unit>
CreateExternalString<Unit> find_external_string_maker(const char* name) {
  return reinterpret_cast<CreateExternalString<Unit>>(dlsym(RTLD_DEFAULT, name));
}

// Below this many characters a copy costs less than an external string's bookkeeping.
constexpr std::size_t kExternalStringMinimum = 64 * 1024;

/// Hands the `length` units at `units`, which `owner` keeps alive, to V8 as an external string
/// and lets go of `owner` when that worked; `owner` is still the caller's when it did not.
template <class Unit, class Owner>
bool try_external_string(napi_env env, CreateExternalString<Unit> create,
                         std::unique_ptr<Owner>& owner, Unit* units, std::size_t length,
                         napi_value* value) {
  if (create == nullptr) return false;
  const napi_finalize release = [](napi_env, void*, void* hint) {
    delete static_cast<Owner*>(hint);
  };
  bool copied = false;
  // On success Node-API calls `release`: when the string is collected, or at once when it
  // copied the text after all.
  if (create(env, units, length, release, owner.get(), value, &copied) != napi_ok) return false;
  static_cast<void>(owner.release());
  return true;
}

/// The UTF-16 units of a string handed to V8 without a copy.
struct Utf16Units {
  std::unique_ptr<char16_t[]> units;
};

// A long document is converted in pieces of this many bytes on the pool.
constexpr std::size_t kConversionPieceBytes = std::size_t{1} << 20;

/// The UTF-16 form of the non-ASCII UTF-8 `text` in `units` (sized here), converted in pieces on
/// the pool, and its length; nothing when `text` is not valid UTF-8.
std::optional<std::size_t> widen_in_pieces(std::string_view text,
                                           std::unique_ptr<char16_t[]>& units) {
  const std::vector<std::size_t> cuts = utf8_conversion_cuts(text, kConversionPieceBytes);
  const auto piece = [&](std::size_t i) { return text.substr(cuts[i], cuts[i + 1] - cuts[i]); };
  std::vector<std::size_t> offsets(cuts.size(), 0);
  core::parallel_for_index(cuts.size() - 1, text.size(),
                           [&](std::size_t i) { offsets[i + 1] = utf16_length(piece(i)); });
  for (std::size_t i = 1; i < offsets.size(); ++i) offsets[i] += offsets[i - 1];
  units = std::make_unique_for_overwrite<char16_t[]>(offsets.back());
  std::vector<uint8_t> valid(cuts.size() - 1, 0);
  core::parallel_for_index(valid.size(), text.size(), [&](std::size_t i) {
    const auto written = utf8_to_utf16(piece(i), units.get() + offsets[i]);
    valid[i] = written && *written == offsets[i + 1] - offsets[i];
  });
  if (std::find(valid.begin(), valid.end(), 0) != valid.end()) return std::nullopt;
  return offsets.back();
}

napi_status create_string_taking(napi_env env, std::string text, napi_value* value) {
  static const auto latin1 =
      find_external_string_maker<char>("node_api_create_external_string_latin1");
  static const auto utf16 =
      find_external_string_maker<char16_t>("node_api_create_external_string_utf16");
  if (text.size() < kExternalStringMinimum) return create_string(env, text, value);
  if (is_ascii(text)) {
    auto owner = std::make_unique<std::string>(std::move(text));
    if (try_external_string(env, latin1, owner, owner->data(), owner->size(), value)) {
      return napi_ok;
    }
    return napi_create_string_latin1(env, owner->data(), owner->size(), value);
  }
  auto owner = std::make_unique<Utf16Units>();
  const auto length = widen_in_pieces(text, owner->units);
  if (!length) return napi_create_string_utf8(env, text.data(), text.size(), value);
  // The UTF-8 text is released before V8 gets the string, so that both are not held at once.
  std::string().swap(text);
  char16_t* const units = owner->units.get();
  if (try_external_string(env, utf16, owner, units, *length, value)) return napi_ok;
  return napi_create_string_utf16(env, units, *length, value);
}

void throw_status(napi_env env, int status, std::string_view reason) {
  napi_value code = make_string(env, status_name(status));
  napi_value message = make_string(env, reason);
  napi_value exception = nullptr;
  if (napi_create_error(env, code, message, &exception) != napi_ok) return;
  napi_throw(env, exception);
}

}  // namespace

Result<CallInfo, NodeApiError> get_call_info(napi_env env, napi_callback_info info,
                                             std::size_t wanted_arguments) {
  CallInfo call;
  call.env = env;
  // Node-API fills the slots of missing arguments with undefined, so the count it writes back
  // is not needed.
  std::size_t argument_count = wanted_arguments > 0 ? 1 : 0;
  const napi_status status =
      napi_get_cb_info(env, info, &argument_count, argument_count > 0 ? &call.argument : nullptr,
                       &call.receiver, nullptr);
  if (status != napi_ok) return NodeApiError(status, "Failed to initialize napi function call.");
  return call;
}

napi_value finish_method(napi_env env, MethodResult outcome) {
  if (outcome) return outcome.value();
  throw_error(env, outcome.error());
  return nullptr;
}

MethodResult undefined_value(napi_env env) {
  napi_value value = nullptr;
  const napi_status status = napi_get_undefined(env, &value);
  if (status != napi_ok) return NodeApiError(status, "Failed to create napi null value");
  return value;
}

MethodResult js_string(napi_env env, std::string_view text) {
  napi_value value = nullptr;
  const napi_status status = create_string(env, text, &value);
  if (status != napi_ok) {
    return NodeApiError(status, "Failed to convert native text into a JavaScript string");
  }
  return value;
}

MethodResult js_string_taking(napi_env env, std::string text) {
  napi_value value = nullptr;
  const napi_status status = create_string_taking(env, std::move(text), &value);
  if (status != napi_ok) {
    return NodeApiError(status, "Failed to convert native text into a JavaScript string");
  }
  return value;
}

void throw_error(napi_env env, const NodeApiError& error) {
  if (error.status == static_cast<int>(napi_pending_exception)) return;
  throw_status(env, error.status, error.reason);
}

napi_value throw_out_of_memory(napi_env env) noexcept {
  throw_status(env, static_cast<int>(napi_generic_failure), kOutOfMemoryReason);
  return nullptr;
}

}  // namespace zenvora::binding
