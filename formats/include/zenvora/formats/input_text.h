#pragma once

#include <cstddef>

#include "zenvora/sourcemap/kept_memory.h"

namespace zenvora::formats {

/// Spare bytes that must follow a text for the readers (from_json_padded, MapDocument::read) to
/// parse it in place.
inline constexpr std::size_t kJsonPadding = 64;

/// One input map's UTF-8 text: `length` bytes at `data`, of which `capacity` are readable (the
/// readers parse in place when they leave kJsonPadding spare bytes). `storage` owns the bytes
/// when they were made for this call, and is empty when borrowed.
struct InputText {
  const char* data = nullptr;
  std::size_t length = 0;
  std::size_t capacity = 0;
  sourcemap::KeptBlock storage;
};

}  // namespace zenvora::formats
