#pragma once

#include <cstddef>
#include <string_view>

#include "utf16_text.h"
#include "zenvora/formats/input_text.h"
#include "zenvora/sourcemap/kept_memory.h"

namespace zenvora::binding {

/// The position of the first byte of `text` at or above 0x80, or of its first zero byte when
/// `stop_at_zero`; the text's size when there is none. One pass finds what a test for ASCII and a
/// search for U+0000 would find in two; a text of a megabyte or more is scanned in pieces on the
/// pool.
std::size_t first_stop(std::string_view text, bool stop_at_zero);

/// The UTF-8 form of the `length` Latin-1 bytes at the start of `bytes` (a string that V8 holds
/// one byte per character, copied out as it is), U+0000 as `nul` says, followed by `padding`
/// zero bytes. `bytes` must have room for `padding` bytes after the text. ASCII text is already
/// its UTF-8 form and keeps its block; other text is converted into a block of its own.
formats::InputText latin1_to_padded_utf8(sourcemap::KeptBlock bytes, std::size_t length,
                                         std::size_t padding, NulCharacter nul);

}  // namespace zenvora::binding
