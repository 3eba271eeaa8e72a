#pragma once

// The instances of the `SourceMap` class: the native record each one owns and the memory
// reported for it, how one is made, how a method finds the record behind its receiver, and the
// payload of the external values that hand a record to other native code.

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "node_api_error.h"
#include "zenvora/chain/native_source_map.h"
#include "zenvora/sourcemap/result.h"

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

/// The native record behind an instance, with the memory reported for it to the environment
/// that made it; the report follows the record's size and ends with the record.
struct InstanceRecord {
  /// Takes `native` and reports its size to `env`.
  InstanceRecord(napi_env env, chain::NativeSourceMap native);

  /// Reports the record's size again, after a step that changed it.
  void report_size() noexcept;

  chain::NativeSourceMap record;
  ReportedMemory reported;
};

/// The record behind an instance, shared between the instance's wrap and every external value
/// made from it, so that it lives until the last of them is collected.
using SharedRecord = std::shared_ptr<InstanceRecord>;

/// The Node-API type tag set on every instance, which tells our wrapped objects apart from
/// objects that other native code wrapped.
inline constexpr napi_type_tag kInstanceTypeTag = {0x7a656e766f72615fULL, 0x736f757263656d61ULL};

/// The class's construction callback: accepts the constructions made inside a
/// FactoryConstruction on this thread and throws "Class contains no `constructor`, can not new
/// it!" (without code) for every other one.
napi_value construct_instance(napi_env env, napi_callback_info info);

/// While alive, lets construct_instance accept constructions on the current thread.
class FactoryConstruction {
 public:
  /// Opens the window in which this thread's constructions are accepted.
  FactoryConstruction() noexcept;
  /// Gives the window back the state it had before, so that a construction made inside another
  /// one (a subclass constructor calling a static method) leaves the outer one open.
  ~FactoryConstruction();
  FactoryConstruction(const FactoryConstruction&) = delete;
  FactoryConstruction& operator=(const FactoryConstruction&) = delete;

 private:
  bool was_open_;
};

/// A new instance of the constructor `receiver` owning `record`, whose size is reported to `env`
/// as external memory until the record is released. A constructor that throws yields
/// PendingException with its exception thrown again; a failed wrap or type tag yields its status
/// with "Failed to initialize class `<method_name>`". The record is released on every failure,
/// and the object the constructor gave is then neither wrapped by nor tagged as this module.
Result<napi_value, NodeApiError> wrap_instance(napi_env env, napi_value receiver,
                                               std::string_view method_name,
                                               chain::NativeSourceMap record);

/// The finalizer of every instance: releases the instance's owner of its record.
void finalize_instance(napi_env env, void* data, void* hint);

/// How a method uses the record it finds; selects only the failure text.
enum class RecordAccess { Reading, Writing };

/// The record wrapped in `receiver`. Fails with InvalidArg for an object that is not tagged as
/// an instance of this module, and with Node-API's status when it holds no record.
Result<InstanceRecord*, NodeApiError> find_record(napi_env env, napi_value receiver,
                                                  RecordAccess access);

/// As find_record with reading access, giving a further owner of the record.
Result<SharedRecord, NodeApiError> find_shared_record(napi_env env, napi_value receiver);

/// The 16 bytes that the data pointer of an external value from `toExternalSourcemap` points
/// at, in native byte order; other native code in the process reads this layout.
struct ExternalPayload {
  std::uint64_t tag = 0;
  std::uintptr_t target = 0;  // address of the NativeSourceMap; zero means none
};

static_assert(sizeof(ExternalPayload) == 16, "the payload layout is a contract with other code");

/// The tag that marks a payload as made by `toExternalSourcemap`.
inline constexpr std::uint64_t kExternalPayloadTag = 0x4b506379d40565c5ULL;

/// What an external value owns: the payload its data pointer exposes, and an owner of the
/// record so that `target` stays valid while the external value lives, even after the
/// instance that made it was collected.
struct ExternalHandle {
  ExternalPayload payload;
  SharedRecord keep_alive;
};

}  // namespace zenvora::binding
