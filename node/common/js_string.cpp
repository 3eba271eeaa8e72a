#include "js_string.h"

#ifndef __wasm__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "latin1_text.h"
#include "utf16_text.h"
#include "zenvora/parallel/thread_pool.h"

namespace zenvora::binding {
namespace {

// node_api_create_external_string_latin1 and _utf16 are experimental in Node.js 20 (from 20.4)
// and absent before: they are looked up in the running executable rather than linked, so that
// the addon loads on every Node.js and uses them where they exist. Both take the same arguments.
template <class Unit>
using CreateExternalString = napi_status (*)(napi_env env, Unit* str, std::size_t length,
                                             napi_finalize finalize_callback, void* finalize_hint,
                                             napi_value* result, bool* copied);

template <class Unit>
CreateExternalString<Unit> find_external_string_maker(const char* name) {
#ifdef __wasm__
  // A WebAssembly module has no executable to look in, and its memory is not V8's to borrow.
  (void)name;
  return nullptr;
#else
  return reinterpret_cast<CreateExternalString<Unit>>(dlsym(RTLD_DEFAULT, name));
#endif
}

// The makers of external strings, looked up once.
CreateExternalString<char> latin1_string_maker() {
  static const auto maker =
      find_external_string_maker<char>("node_api_create_external_string_latin1");
  return maker;
}

CreateExternalString<char16_t> utf16_string_maker() {
  static const auto maker =
      find_external_string_maker<char16_t>("node_api_create_external_string_utf16");
  return maker;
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

/// The UTF-16 units of a string handed to V8 without a copy, in kept memory: when V8 lets the
/// string go, the next long document is widened into pages that are mapped already.
struct Utf16Units {
  sourcemap::KeptBlock units;
};

// A long document is converted in pieces of this many bytes on the pool.
constexpr std::size_t kConversionPieceBytes = std::size_t{1} << 20;

/// The UTF-16 form of the non-ASCII UTF-8 `text` in `block` (sized here), converted in pieces on
/// the pool, and its length; nothing when `text` is not valid UTF-8.
std::optional<std::size_t> widen_in_pieces(std::string_view text, sourcemap::KeptBlock& block) {
  const std::vector<std::size_t> cuts = utf8_conversion_cuts(text, kConversionPieceBytes);
  const auto piece = [&](std::size_t i) { return text.substr(cuts[i], cuts[i + 1] - cuts[i]); };
  std::vector<std::size_t> offsets(cuts.size(), 0);
  parallel::parallel_for_index(cuts.size() - 1, text.size(),
                               [&](std::size_t i) { offsets[i + 1] = utf16_length(piece(i)); });
  for (std::size_t i = 1; i < offsets.size(); ++i) offsets[i] += offsets[i - 1];
  block = sourcemap::KeptBlock(offsets.back() * sizeof(char16_t));
  char16_t* const units = block.as<char16_t>();
  std::vector<uint8_t> valid(cuts.size() - 1, 0);
  parallel::parallel_for_index(valid.size(), text.size(), [&](std::size_t i) {
    const auto written = utf8_to_utf16(piece(i), units + offsets[i]);
    valid[i] = written && *written == offsets[i + 1] - offsets[i];
  });
  if (std::find(valid.begin(), valid.end(), 0) != valid.end()) return std::nullopt;
  return offsets.back();
}

// `value` is taken by reference so that it is read after the call that fills it, an argument
// beside it.
MethodResult made(napi_status status, const napi_value& value, std::string_view failure) {
  if (status != napi_ok) return NodeApiError(status, std::string(failure));
  return value;
}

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
// which costs more than the copy itself. Beyond this many units the buffer is let go. It is not
// a sourcemap::Shelf, which lends buffers to whichever pool thread asks under a lock: Node-API
// reads a string only on its own JavaScript thread, so one buffer per thread needs no lock.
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

// A string with a character above U+00FF matches this pattern. V8 holds a string without one in
// one byte per character where it can, and answers the test on such a string without reading
// it, since no character there can match; a string of two bytes per character is read up to its
// first match. Such a one-byte string is copied out as its Latin-1 bytes, half the UTF-16 copy,
// and an ASCII one is then its own UTF-8 form.
constexpr const char* kWideCharacter = "[^\\x00-\\xff]";

// Below this many characters a string is copied as UTF-16 without the test: the call into
// JavaScript costs more than the copy saves.
constexpr std::size_t kOneByteTestMinimum = 4096;

// A string of two bytes per character is read by the test up to its first character above
// U+00FF, megabytes when that comes late. From this many characters on, V8 is first asked how it
// holds the string: a slice of a string is held as the string is (a slice of it, or a copy of a
// few characters in the same form), and its serialised form is tagged by how it is held. That
// costs about a microsecond, what the test costs on 4,000 characters. Two bytes per character
// sends the string to the UTF-16 copy, which reads any string right; any other answer goes on to
// the test, so a wrong answer costs only time.
constexpr std::size_t kHeldFormMinimum = std::size_t{1} << 18;
constexpr uint32_t kSliceCharacters = 16;

// The serialised form of a value: a version tag with the format's version as a varint, a padding
// byte where two-byte characters need one for alignment, then the value's tag.
constexpr uint8_t kVersionTag = 0xFF;
constexpr uint8_t kPaddingTag = 0x00;
constexpr uint8_t kTwoByteStringTag = 'c';

/// The pattern and its `test` method, and, where Node.js offers them, String.prototype.slice and
/// v8.serialize; made once per module and environment.
struct OneByteTest {
  napi_ref pattern = nullptr;
  napi_ref test = nullptr;
  napi_ref slice = nullptr;
  napi_ref serialize = nullptr;
};

void delete_one_byte_test(napi_env env, void* data, void*) {
  auto* held = static_cast<OneByteTest*>(data);
  for (napi_ref reference : {held->pattern, held->test, held->slice, held->serialize}) {
    if (reference != nullptr) napi_delete_reference(env, reference);
  }
  delete held;
}

void clear_exception(napi_env env) {
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value ignored = nullptr;
    napi_get_and_clear_last_exception(env, &ignored);
  }
}

const OneByteTest* one_byte_test(napi_env env) {
  void* data = nullptr;
  if (napi_get_instance_data(env, &data) != napi_ok) return nullptr;
  return static_cast<const OneByteTest*>(data);
}

/// Whether the serialised form `bytes` is that of a string of two bytes per character.
bool is_two_byte_string_form(const uint8_t* bytes, std::size_t size) {
  std::size_t at = 0;
  if (size == 0 || bytes[at++] != kVersionTag) return false;
  while (at < size && (bytes[at] & 0x80) != 0) ++at;  // the version's varint
  ++at;
  while (at < size && bytes[at] == kPaddingTag) ++at;
  return at < size && bytes[at] == kTwoByteStringTag;
}

/// Whether V8 certainly holds the string `value` in two bytes per character, from the
/// serialised form of its first characters; false when that cannot be asked or fails.
bool is_held_in_two_bytes(napi_env env, const OneByteTest& held, napi_value value) {
  if (held.slice == nullptr || held.serialize == nullptr) return false;
  napi_value slice = nullptr;
  napi_value serialize = nullptr;
  napi_value undefined = nullptr;
  napi_value bounds[2] = {nullptr, nullptr};
  napi_value part = nullptr;
  napi_value form = nullptr;
  napi_typedarray_type type = napi_uint8_array;
  void* bytes = nullptr;
  std::size_t size = 0;
  napi_value store = nullptr;
  std::size_t offset = 0;
  if (napi_get_reference_value(env, held.slice, &slice) != napi_ok ||
      napi_get_reference_value(env, held.serialize, &serialize) != napi_ok ||
      napi_get_undefined(env, &undefined) != napi_ok ||
      napi_create_uint32(env, 0, &bounds[0]) != napi_ok ||
      napi_create_uint32(env, kSliceCharacters, &bounds[1]) != napi_ok ||
      napi_call_function(env, value, slice, 2, bounds, &part) != napi_ok ||
      napi_call_function(env, undefined, serialize, 1, &part, &form) != napi_ok ||
      napi_get_typedarray_info(env, form, &type, &size, &bytes, &store, &offset) != napi_ok) {
    clear_exception(env);
    return false;
  }
  const bool two_bytes = is_two_byte_string_form(static_cast<const uint8_t*>(bytes), size);
  // A form with a store of its own has it freed at once rather than left to the collector,
  // which would count it as external memory until then; a store shared with other buffers
  // stays as it is.
  std::size_t store_size = 0;
  if (offset == 0 && napi_get_arraybuffer_info(env, store, nullptr, &store_size) == napi_ok &&
      store_size == size) {
    napi_detach_arraybuffer(env, store);
  }
  return two_bytes;
}

/// Whether the string `value` certainly has no character above U+00FF; false when the test is
/// not there or fails.
bool has_only_latin1(napi_env env, napi_value value, std::size_t length) {
  const OneByteTest* held = one_byte_test(env);
  if (held == nullptr) return false;
  if (length >= kHeldFormMinimum && is_held_in_two_bytes(env, *held, value)) return false;
  napi_value pattern = nullptr;
  napi_value test = nullptr;
  napi_value matched = nullptr;
  bool has_wide = true;
  if (napi_get_reference_value(env, held->pattern, &pattern) != napi_ok ||
      napi_get_reference_value(env, held->test, &test) != napi_ok || pattern == nullptr ||
      test == nullptr || napi_call_function(env, pattern, test, 1, &value, &matched) != napi_ok ||
      napi_get_value_bool(env, matched, &has_wide) != napi_ok) {
    clear_exception(env);
    return false;
  }
  return !has_wide;
}

/// The UTF-8 form of the string `value`, as read_utf8 gives it, when it is long and has no
/// character above U+00FF; nothing otherwise, and for what is no string, which the UTF-16 path
/// then reads or turns away.
std::optional<formats::InputText> read_one_byte(napi_env env, napi_value value, std::size_t padding,
                                                NulCharacter nul) {
  std::size_t length = 0;
  if (napi_get_value_string_latin1(env, value, nullptr, 0, &length) != napi_ok ||
      length < kOneByteTestMinimum || !has_only_latin1(env, value, length)) {
    return std::nullopt;
  }
  // Node-API writes a terminating zero byte after the text, within the padding.
  sourcemap::KeptBlock bytes(length + std::max<std::size_t>(padding, 1));
  std::size_t copied = 0;
  if (napi_get_value_string_latin1(env, value, bytes.as<char>(), length + 1, &copied) != napi_ok) {
    return std::nullopt;
  }
  return latin1_to_padded_utf8(std::move(bytes), copied, padding, nul);
}

// A Buffer that V8 made lies outside a WebAssembly module's memory, and emnapi would copy its
// whole backing store in to hand over its bytes: there the test alone decides.
#ifdef __wasm__
constexpr bool kAsksHowHeld = false;
#else
constexpr bool kAsksHowHeld = true;
#endif

/// `object[name]` when `object` is given and the value there is of `type`; else nullptr.
napi_value property_of_type(napi_env env, napi_value object, const char* name,
                            napi_valuetype type) {
  napi_value value = nullptr;
  napi_valuetype found = napi_undefined;
  if (object == nullptr || napi_get_named_property(env, object, name, &value) != napi_ok ||
      napi_typeof(env, value, &found) != napi_ok || found != type) {
    return nullptr;
  }
  return value;
}

/// String.prototype.slice and v8.serialize (through process.getBuiltinModule, from Node.js 20.16
/// and 22.3) into `data`; left out, with no exception pending, where either is missing.
void find_held_form_probe(napi_env env, napi_value global, OneByteTest& data) {
  const napi_value string = property_of_type(env, global, "String", napi_function);
  const napi_value prototype = property_of_type(env, string, "prototype", napi_object);
  const napi_value slice = property_of_type(env, prototype, "slice", napi_function);
  const napi_value process = property_of_type(env, global, "process", napi_object);
  const napi_value get_builtin_module =
      property_of_type(env, process, "getBuiltinModule", napi_function);
  napi_value name = nullptr;
  napi_value v8 = nullptr;
  const bool loaded =
      get_builtin_module != nullptr &&
      napi_create_string_latin1(env, "v8", NAPI_AUTO_LENGTH, &name) == napi_ok &&
      napi_call_function(env, process, get_builtin_module, 1, &name, &v8) == napi_ok;
  const napi_value serialize =
      loaded ? property_of_type(env, v8, "serialize", napi_function) : nullptr;
  if (slice == nullptr || serialize == nullptr ||
      napi_create_reference(env, slice, 1, &data.slice) != napi_ok ||
      napi_create_reference(env, serialize, 1, &data.serialize) != napi_ok) {
    clear_exception(env);
  }
}

}  // namespace

void install_one_byte_test(napi_env env) {
  napi_value global = nullptr;
  napi_value constructor = nullptr;
  napi_value source = nullptr;
  napi_value pattern = nullptr;
  const bool made =
      napi_get_global(env, &global) == napi_ok &&
      napi_get_named_property(env, global, "RegExp", &constructor) == napi_ok &&
      napi_create_string_latin1(env, kWideCharacter, NAPI_AUTO_LENGTH, &source) == napi_ok &&
      napi_new_instance(env, constructor, 1, &source, &pattern) == napi_ok;
  const napi_value test = made ? property_of_type(env, pattern, "test", napi_function) : nullptr;
  if (test == nullptr) {
    clear_exception(env);
    return;
  }
  auto data = std::make_unique<OneByteTest>();
  if (kAsksHowHeld) find_held_form_probe(env, global, *data);
  if (napi_create_reference(env, pattern, 1, &data->pattern) != napi_ok ||
      napi_create_reference(env, test, 1, &data->test) != napi_ok ||
      napi_set_instance_data(env, data.get(), delete_one_byte_test, nullptr) != napi_ok) {
    delete_one_byte_test(env, data.release(), nullptr);
    return;
  }
  static_cast<void>(data.release());
}

Result<ReadText, napi_status> read_text(napi_env env, napi_value value, std::size_t padding,
                                        NulCharacter nul) {
  if (std::optional<formats::InputText> narrow = read_one_byte(env, value, padding, nul)) {
    return ReadText{true, std::move(*narrow), {}};
  }
  std::size_t length = 0;
  napi_status status = napi_get_value_string_utf16(env, value, nullptr, 0, &length);
  if (status != napi_ok) return status;
  // Node-API writes a terminating zero unit after the text, which the block must hold.
  Utf16Text text{sourcemap::KeptBlock((length + 1) * sizeof(char16_t)), 0};
  status =
      napi_get_value_string_utf16(env, value, text.block.as<char16_t>(), length + 1, &text.length);
  if (status != napi_ok) return status;
  return ReadText{false, {}, std::move(text)};
}

Result<formats::InputText, napi_status> read_utf8(napi_env env, napi_value value,
                                                  std::size_t padding, NulCharacter nul) {
  if (std::optional<formats::InputText> narrow = read_one_byte(env, value, padding, nul)) {
    return std::move(*narrow);
  }
  ZV_ASSIGN_OR_RETURN(const std::u16string_view units, kept_units(env, value));
  formats::InputText text = to_padded_utf8(units, padding, nul);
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
    const formats::InputText converted = to_padded_utf8(units, 0, nul);
    text.assign(converted.data, converted.length);
  }
  release_kept_units();
  return text;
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

MethodResult js_string(napi_env env, std::string_view text, std::string_view failure) {
  napi_value value = nullptr;
  const napi_status status = create_string(env, text, &value);
  return made(status, value, failure);
}

MethodResult js_string_taking(napi_env env, std::string text, std::string_view failure) {
  napi_value value = nullptr;
  const auto latin1 = latin1_string_maker();
  const auto utf16 = utf16_string_maker();
  if (text.size() < kExternalStringMinimum) return js_string(env, text, failure);
  // A document is tested whole before it is handed over: on the pool when long.
  if (first_stop(text, false) == text.size()) {
    auto owner = std::make_unique<std::string>(std::move(text));
    if (try_external_string(env, latin1, owner, owner->data(), owner->size(), &value)) {
      return value;
    }
    return made(napi_create_string_latin1(env, owner->data(), owner->size(), &value), value,
                failure);
  }
  auto owner = std::make_unique<Utf16Units>();
  const auto length = widen_in_pieces(text, owner->units);
  if (!length)
    return made(napi_create_string_utf8(env, text.data(), text.size(), &value), value, failure);
  // The UTF-8 text is released before V8 gets the string, so that both are not held at once.
  std::string().swap(text);
  char16_t* const units = owner->units.as<char16_t>();
  if (try_external_string(env, utf16, owner, units, *length, &value)) return value;
  return made(napi_create_string_utf16(env, units, *length, &value), value, failure);
}

MethodResult js_string_sharing(napi_env env, std::shared_ptr<const void> owner,
                               std::string_view text, std::string_view failure) {
  const auto latin1 = latin1_string_maker();
  napi_value value = nullptr;
  if (text.size() >= kExternalStringMinimum) {
    auto held = std::make_unique<std::shared_ptr<const void>>(std::move(owner));
    // V8 only reads an external string's characters; the parameter is not const in Node-API.
    if (try_external_string(env, latin1, held, const_cast<char*>(text.data()), text.size(),
                            &value)) {
      return value;
    }
  }
  return made(napi_create_string_latin1(env, text.data(), text.size(), &value), value, failure);
}

}  // namespace zenvora::binding
