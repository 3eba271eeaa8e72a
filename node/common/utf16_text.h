#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "zenvora/formats/input_text.h"
#include "zenvora/sourcemap/kept_memory.h"

namespace zenvora::binding {

/// The UTF-16 code units of one JavaScript string, copied out as V8 holds them (a near copy
/// for both of V8's string forms); `read_records` turns them into UTF-8 on the thread pool.
struct Utf16Text {
  sourcemap::KeptBlock block;
  std::size_t length = 0;

  std::u16string_view units() const noexcept { return {block.as<char16_t>(), length}; }
};

/// The most bytes that `utf16_to_utf8` writes for `unit_count` UTF-16 code units.
constexpr std::size_t utf8_capacity_for_utf16(std::size_t unit_count) noexcept {
  return unit_count * 3;
}

/// What a conversion does with U+0000: mergeMaps ends a text before its first one, as V8's own
/// conversion for C strings does; the remapping entry keeps every character, as its peer does.
enum class NulCharacter { kEndsText, kKept };

/// Writes the UTF-8 form of `text` at `out`, the same bytes as V8's own conversion of a string
/// gives: every unpaired surrogate becomes U+FFFD, and U+0000 as `nul` says.
/// `out` must have room for utf8_capacity_for_utf16(text.size()) bytes; returns the count written.
std::size_t utf16_to_utf8(std::u16string_view text, char* out,
                          NulCharacter nul = NulCharacter::kEndsText) noexcept;

/// The byte count that utf16_to_utf8 writes for `text`, and whether a U+0000 ended it early.
struct Utf8Measure {
  std::size_t bytes = 0;
  bool ended_at_nul = false;
};

/// Measures `text` as utf16_to_utf8 would convert it, without writing.
Utf8Measure measure_utf8(std::u16string_view text,
                         NulCharacter nul = NulCharacter::kEndsText) noexcept;

/// Positions at which `text` can be cut into pieces of about `piece_units` units that convert
/// apart to the same bytes as the whole: never just after a high surrogate. Starts with 0 and
/// ends with text.size().
std::vector<std::size_t> conversion_cuts(std::u16string_view text, std::size_t piece_units);

/// Positions at which the UTF-8 `text` can be cut into pieces of about `piece_bytes` bytes that
/// utf8_to_utf16 converts apart to the same units as the whole: never before a continuation
/// byte. Starts with 0 and ends with text.size().
std::vector<std::size_t> utf8_conversion_cuts(std::string_view text, std::size_t piece_bytes);

/// The units that utf8_to_utf16 writes for `text` when it is valid UTF-8: one per sequence, two
/// for a four-byte one. For invalid text it is no fewer than the units written before the fault.
std::size_t utf16_length(std::string_view text) noexcept;
/// The UTF-8 form of `units` as utf16_to_utf8 gives it, followed by `padding` zero bytes so
/// that a JSON reader can read it in place; long texts are converted in pieces on the pool.
formats::InputText to_padded_utf8(std::u16string_view units, std::size_t padding,
                                  NulCharacter nul = NulCharacter::kEndsText);

/// True when every byte of `text` is below 0x80, so that its Latin-1 reading is its UTF-8 one.
bool is_ascii(std::string_view text) noexcept;

/// Writes the UTF-16 form of the UTF-8 `text` at `out`, which must have room for text.size()
/// units; returns the count written, or nothing when `text` is not valid UTF-8 (an overlong form,
/// an encoded surrogate, a code point above U+10FFFF, a cut or stray sequence).
std::optional<std::size_t> utf8_to_utf16(std::string_view text, char16_t* out) noexcept;

}  // namespace zenvora::binding
