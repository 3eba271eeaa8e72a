#include "latin1_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zenvora::binding {
namespace {

constexpr std::size_t kPadding = 8;

/// `latin1` in a block with room for the padding, as the reader copies a string out.
sourcemap::KeptBlock block_of(std::string_view latin1) {
  sourcemap::KeptBlock block(latin1.size() + kPadding);
  std::memcpy(block.as<char>(), latin1.data(), latin1.size());
  // Filled with something other than zero, so the padding checks pass only if the conversion
  // writes the zeros itself.
  std::memset(block.as<char>() + latin1.size(), 'x', kPadding);  // not yet padding
  return block;
}

// The texts are std::string with explicit lengths where needed, because some hold zero bytes that
// would end a C string.
struct Latin1Row {
  const char* name;
  std::string latin1;
  NulCharacter nul;
  std::string expected;
};

TEST(Latin1ToPaddedUtf8, GivesTheUtf8FormFollowedByZeroPadding) {
  std::vector<Latin1Row> rows = {
      {"empty", "", NulCharacter::kEndsText, ""},
      {"ascii", "{\"version\":3}", NulCharacter::kEndsText, "{\"version\":3}"},
      {"upper half", "caf\xE9 \xFF\x80", NulCharacter::kEndsText, "caf\xC3\xA9 \xC3\xBF\xC2\x80"},
      {"nul ends the text", std::string("ab\0cd", 5), NulCharacter::kEndsText, "ab"},
      {"nul ends the text before upper half", std::string("a\0\xE9", 3), NulCharacter::kEndsText,
       "a"},
      {"nul kept", std::string("ab\0\xE9", 4), NulCharacter::kKept, std::string("ab\0\xC3\xA9", 5)},
  };
  // Long texts, scanned many bytes at a time: the first byte that stops the scan at the start,
  // inside or at the end of a step, or in the bytes after the last whole one.
  const std::string ascii(200, 'a');
  for (const std::size_t at : {0u, 15u, 16u, 63u, 64u, 130u, 199u}) {
    std::string upper = ascii;
    upper[at] = '\xE9';
    std::string upper_utf8 = ascii.substr(0, at);
    upper_utf8.append("\xC3\xA9").append(ascii.substr(at + 1));
    rows.push_back({"long, upper half", upper, NulCharacter::kEndsText, upper_utf8});
    std::string nul = ascii;
    nul[at] = '\0';
    rows.push_back({"long, nul ends the text", nul, NulCharacter::kEndsText, ascii.substr(0, at)});
    rows.push_back({"long, nul kept", nul, NulCharacter::kKept, nul});
    // An upper-half byte first, then a U+0000 further on, which still ends the text.
    std::string both = upper;
    both.append(ascii).append(1, '\0').append("tail");
    upper_utf8.append(ascii);
    rows.push_back({"long, upper half then nul", both, NulCharacter::kEndsText, upper_utf8});
  }
  rows.push_back({"long ascii", ascii, NulCharacter::kEndsText, ascii});
  // Texts of megabytes, scanned in pieces on the pool: the first stop counts, in whichever piece.
  const std::string megabytes(5 << 19, 'b');
  std::string upper_late = megabytes;
  upper_late[(4 << 19) + 3] = '\xFF';
  std::string upper_late_utf8 = megabytes.substr(0, (4 << 19) + 3);
  upper_late_utf8.append("\xC3\xBF").append(megabytes.substr((4 << 19) + 4));
  rows.push_back(
      {"megabytes, upper half late", upper_late, NulCharacter::kEndsText, upper_late_utf8});
  std::string nul_before_upper = upper_late;
  nul_before_upper[(3 << 19) + 1] = '\0';
  rows.push_back({"megabytes, nul in an earlier piece than upper half", nul_before_upper,
                  NulCharacter::kEndsText, megabytes.substr(0, (3 << 19) + 1)});
  std::string nul_first = upper_late;
  nul_first[1000] = '\0';
  rows.push_back({"megabytes, nul in the first piece", nul_first, NulCharacter::kEndsText,
                  megabytes.substr(0, 1000)});
  rows.push_back({"megabytes, ascii", megabytes, NulCharacter::kEndsText, megabytes});
  for (const Latin1Row& row : rows) {
    const formats::InputText text =
        latin1_to_padded_utf8(block_of(row.latin1), row.latin1.size(), kPadding, row.nul);
    EXPECT_EQ(std::string_view(text.data, text.length), row.expected)
        << row.name << ", " << row.latin1.size() << " bytes";
    ASSERT_EQ(text.capacity, text.length + kPadding) << row.name;
    EXPECT_EQ(std::string(text.data + text.length, kPadding), std::string(kPadding, '\0'))
        << row.name;
    EXPECT_EQ(text.data, text.storage.as<char>()) << row.name;
  }
}

TEST(Latin1ToPaddedUtf8, AsciiTextKeepsItsBlock) {
  sourcemap::KeptBlock block = block_of("abc");
  // Taken before the move, since the block is given away below.
  const char* const bytes = block.as<char>();
  const formats::InputText text =
      latin1_to_padded_utf8(std::move(block), 3, kPadding, NulCharacter::kEndsText);
  EXPECT_EQ(text.data, bytes);
}

}  // namespace
}  // namespace zenvora::binding
