/*
 * Checks the conversions between UTF-16 and UTF-8 in both directions, the measuring that goes with
 * them and the cutting of long texts into pieces. The small helpers run one conversion into a
 * buffer filled with a marker value and trim it to the reported length, so a wrong count shows up
 * as wrong text. Tables of rows cover the edges of each encoding, and the cut tests convert the
 * pieces one by one and compare the joined result with the whole.
 */
#include "utf16_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenvora::binding {
namespace {

// The buffer has room for the worst case. If the conversion reports more than it wrote, 0xAA bytes
// remain in the result and the comparison fails.
std::string convert(std::u16string_view text) {
  std::string out(utf8_capacity_for_utf16(text.size()), '\xAA');
  out.resize(utf16_to_utf8(text, out.data()));
  return out;
}

// Serves both directions: the UTF-8 to UTF-16 test reads `expected` as its input and `input` as
// the result it wants.
struct ConversionRow {
  const char* name;
  std::u16string input;
  std::string expected;
};

TEST(Utf16ToUtf8, GivesTheBytesOfV8sConversion) {
  const std::u16string ascii_block = u"abcdefgh";  // one block of the ASCII fast path
  // Some literals are split because a hex escape takes in every hex digit after it: "\xAE"
  // followed directly by "d" would be read as one escape. In the row with two highs and a low, the
  // first high has no partner and becomes U+FFFD, while the second pairs with the low to give
  // U+10000.
  const std::vector<ConversionRow> rows = {
      {"empty", u"", ""},
      {"short ascii", u"abc", "abc"},
      {"ascii over several blocks", ascii_block + ascii_block + u"xyz", "abcdefghabcdefghxyz"},
      {"code point boundaries", u"\u007F\u0080\u07FF\u0800\uFFFF",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {"wide text after a block", ascii_block + u"Жx", "abcdefgh\xD0\x96x"},
      {"wide text inside a block", u"abc\u8A2Edefgh",
       "abc\xE8\xA8\xAE"
       "defgh"},
      {"surrogate pair", u"a\U0001F600b",
       "a\xF0\x9F\x98\x80"
       "b"},
      {"unpaired high surrogate",
       u"a\xD800"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"high surrogate at the end", u"ab\xD800", "ab\xEF\xBF\xBD"},
      {"unpaired low surrogate",
       u"a\xDC00"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"two highs then a low", u"\xD800\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
      {"low before high", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"cut at a leading U+0000", std::u16string(u"\0abc", 4), ""},
      {"cut at U+0000 inside a block", std::u16string(u"abc\0defghijklmnop", 17), "abc"},
      {"cut at U+0000 after wide text", std::u16string(u"Ж\0x", 3), "\xD0\x96"},
  };
  for (const ConversionRow& row : rows) {
    EXPECT_EQ(convert(row.input), row.expected) << row.name;
    // Measuring runs the same walk without writing, so it must give the same count, including
    // where U+0000 cuts the text short.
    EXPECT_EQ(measure_utf8(row.input).bytes, row.expected.size()) << row.name;
  }
}

TEST(MeasureUtf8, TellsWhetherU0000EndedTheText) {
  EXPECT_FALSE(measure_utf8(u"abc\xD800").ended_at_nul);
  // The zero is at index 10, behind a full block of eight, so it is met after the fast path has
  // already moved ahead.
  EXPECT_TRUE(measure_utf8(std::u16string(u"abcdefghij\0k", 12)).ended_at_nul);
}

// The remapping entry's rule: U+0000 is one zero byte like any other character, in a short text
// and in one long enough to be converted in pieces on the pool.
TEST(ToPaddedUtf8, KeepsU0000WhenAsked) {
  // The eight bytes expected are 1 for "a", 1 for each zero, 3 for the lone surrogate's
  // replacement and 2 for U+0416.
  const std::u16string short_text(u"a\0\xD800\0\x0416", 5);
  const formats::InputText kept = to_padded_utf8(short_text, 4, NulCharacter::kKept);
  EXPECT_EQ(std::string_view(kept.data, kept.length),
            std::string_view("a\0\xEF\xBF\xBD\0\xD0\x96", 8));
  EXPECT_EQ(kept.capacity, kept.length + 4);
  EXPECT_FALSE(measure_utf8(short_text, NulCharacter::kKept).ended_at_nul);

  // With pieces of 1 << 20 units this makes four, the last of five units. The zeros fall into the
  // first and the third piece, so a piece that stopped at its zero would shift or lose what
  // follows.
  std::u16string long_text((std::size_t{3} << 20) + 5, u'x');
  long_text[7] = u'\0';
  long_text[(std::size_t{2} << 20) + 1] = u'\0';
  const formats::InputText whole = to_padded_utf8(long_text, 0, NulCharacter::kKept);
  std::string expected(long_text.size(), 'x');
  expected[7] = '\0';
  expected[(std::size_t{2} << 20) + 1] = '\0';
  EXPECT_EQ(std::string_view(whole.data, whole.length), expected);
  // Without the argument the zero at index 7 ends the text, and the later pieces add nothing.
  EXPECT_EQ(to_padded_utf8(long_text, 0).length, 7u);
}

// Converting the pieces apart and joining them must give the bytes of the whole, whatever the
// piece size: pairs, chains of high surrogates and U+0000 fall on every possible cut.
TEST(ConversionCuts, PiecesConvertToTheBytesOfTheWhole) {
  const std::u16string text = std::u16string(
                                  u"ab\xD800\xD800\xDC00"
                                  u"c\U0001F600\xDC00\xD83D") +
                              u"defghijkl\u0416" + std::u16string(u"\xD800\xD800\xD800\xDC00", 4) +
                              u"mn";
  const std::string whole = convert(text);
  // With a size of 3 the first cut moves from 3 to 5, past the high surrogates at 2 and 3, which
  // keeps the pair together. The last two sizes leave the text in one piece.
  for (std::size_t piece_units = 1; piece_units <= text.size() + 1; ++piece_units) {
    const std::vector<std::size_t> cuts = conversion_cuts(text, piece_units);
    ASSERT_EQ(cuts.front(), 0u);
    ASSERT_EQ(cuts.back(), text.size());
    std::string joined;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      // Strictly rising cuts mean that no piece is empty and that the subtraction below cannot
      // wrap around.
      ASSERT_LT(cuts[i], cuts[i + 1]) << piece_units;
      joined += convert(std::u16string_view(text).substr(cuts[i], cuts[i + 1] - cuts[i]));
    }
    EXPECT_EQ(joined, whole) << "piece size " << piece_units;
  }
}

TEST(Utf16ToUtf8, StaysWithinTheCapacityForTheWorstCase) {
  // Three bytes per unit is the most: lone surrogates and units from U+0800 up.
  const std::u16string input(1000, u'\xD800');
  // The extra byte at the end is a marker: 1000 lone surrogates fill the 3000 bytes before it
  // exactly, and it must stay untouched.
  std::string out(utf8_capacity_for_utf16(input.size()) + 1, '\x55');
  EXPECT_EQ(utf16_to_utf8(input, out.data()), utf8_capacity_for_utf16(input.size()));
  EXPECT_EQ(out.back(), '\x55');
}

std::optional<std::u16string> widen(std::string_view text) {
  // One unit per byte is always enough, since even a four-byte sequence gives only two units.
  std::u16string out(text.size(), u'\x5555');
  const auto written = utf8_to_utf16(text, out.data());
  if (!written) return std::nullopt;
  out.resize(*written);
  return out;
}

TEST(Utf8ToUtf16, DecodesValidText) {
  const std::string block = "abcdefghijklmnop";  // one block of the ASCII fast path
  // U+D7FF and U+E000 are the neighbours of the surrogate range, so both must be accepted while
  // the values between them are refused.
  const std::vector<ConversionRow> rows = {
      {"empty", u"", ""},
      {"ascii over blocks with a tail", u"abcdefghijklmnopabcdefghijklmnopxy",
       block + block + "xy"},
      {"U+0000 is kept", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {"code point boundaries", u"\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFF",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"},
      {"wide text after a block", u"abcdefghijklmnop\u0416x", block + "\xD0\x96x"},
      {"four-byte forms", u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
  };
  for (const ConversionRow& row : rows) {
    EXPECT_EQ(widen(row.expected), row.input) << row.name;
  }
}

TEST(Utf8ToUtf16, RefusesInvalidText) {
  struct InvalidRow {
    const char* name;
    std::string input;
  };
  // Unlike lone surrogates in the other direction, bad bytes are not replaced: a single one leaves
  // the whole text without a result.
  const std::vector<InvalidRow> rows = {
      {"stray continuation byte", "a\x80"},
      {"overlong two-byte form", "\xC0\xAF"},
      {"overlong three-byte form", "\xE0\x80\xAF"},
      {"overlong four-byte form", "\xF0\x80\x80\xAF"},
      {"encoded surrogate", "\xED\xA0\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"lead byte F5", "\xF5\x80\x80\x80"},
      {"sequence cut by the end", "abc\xE2\x82"},
      {"sequence cut by ASCII", "\xE2\x82z"},
      {"invalid byte after a block", "abcdefghijklmnop\xFF"},
  };
  for (const InvalidRow& row : rows) {
    EXPECT_EQ(widen(row.input), std::nullopt) << row.name;
  }
}

TEST(Utf8ConversionCuts, PiecesConvertToTheUnitsOfTheWhole) {
  // Sequences of every length, ending near and across the piece boundaries.
  std::string text;
  // Each round adds ten bytes, in sequences of one, two, three and four, which make five UTF-16
  // units.
  for (int i = 0; i < 40; ++i) text += "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  // A size of 1 puts every sequence into a piece of its own, as each cut moves on to the next lead
  // byte.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
    const std::vector<std::size_t> cuts = utf8_conversion_cuts(text, piece);
    ASSERT_EQ(cuts.front(), 0u);
    ASSERT_EQ(cuts.back(), text.size());
    std::u16string joined;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      const std::string_view part = std::string_view(text).substr(cuts[i], cuts[i + 1] - cuts[i]);
      const auto units = widen(std::string(part));
      // A cut inside a sequence would leave a part that is invalid by itself, and widen would give
      // nothing.
      ASSERT_TRUE(units.has_value()) << "piece " << i << " of " << piece;
      EXPECT_EQ(units->size(), utf16_length(part));
      joined += *units;
    }
    EXPECT_EQ(joined, widen(text)) << piece;
  }
}

TEST(IsAscii, LooksAtEveryByte) {
  EXPECT_TRUE(is_ascii(""));
  EXPECT_TRUE(is_ascii(std::string(100, 'a')));
  // Where blocks of sixteen are used, 0 and 15 are the ends of the first block, 16 starts the
  // second and 40 lies in the tail checked byte by byte.
  for (std::size_t position : {0u, 15u, 16u, 40u}) {
    std::string text(41, 'a');
    text[position] = '\xC3';
    EXPECT_FALSE(is_ascii(text)) << position;
  }
}

}  // namespace
}  // namespace zenvora::binding
