/*
 * Checks the base64 encoder against fixed expected texts: short vectors for each padding case, all
 * byte values, and appending to a text that is not empty.
 */
#include "zenvora/chain/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zenvora::chain {
namespace {

struct Base64Row {
  std::string_view name;
  std::string_view bytes;
  std::string_view encoded;
};

// RFC 4648's test vectors cover every length up to six and each padding case.
constexpr Base64Row kRows[] = {
    {"empty", "", ""},
    {"one byte, two pads", "f", "Zg=="},
    {"two bytes, one pad", "fo", "Zm8="},
    {"three bytes, no pad", "foo", "Zm9v"},
    {"four bytes", "foob", "Zm9vYg=="},
    {"five bytes", "fooba", "Zm9vYmE="},
    {"six bytes", "foobar", "Zm9vYmFy"},
    {"high bytes use the last digits", "\xff\xfe\xfd\xfc", "//79/A=="},
    {"empty document",
     R"({"version":3,"mappings":"","names":[],"sources":[],"sourcesContent":[],"file":null})",
     "eyJ2ZXJzaW9uIjozLCJtYXBwaW5ncyI6IiIsIm5hbWVzIjpbXSwic291cmNlcyI6W10sInNvdXJjZXNDb250ZW50Ij"
     "pbXSwiZmlsZSI6bnVsbH0="},
};

TEST(AppendBase64, EncodesKnownVectors) {
  for (const Base64Row& row : kRows) {
    std::string out;
    append_base64(row.bytes, out);
    EXPECT_EQ(out, row.encoded) << row.name;
    // Ties the length formula to the real output: "foob" has 4 bytes, (4 + 2) / 3 * 4 = 8
    // characters.
    EXPECT_EQ(out.size(), base64_encoded_length(row.bytes.size())) << row.name;
  }
}

TEST(AppendBase64, EncodesEveryByteValue) {
  std::string bytes;
  // 256 bytes are 85 whole groups and one byte over, so the text ends with 0xFF alone, as "/w==".
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  std::string out;
  append_base64(bytes, out);
  EXPECT_EQ(
      out,
      "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+"
      "P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn"
      "+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/"
      "wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==");
}

TEST(AppendBase64, AppendsAfterExistingText) {
  // The prefix must survive, as the encoder writes from the old end of the text, not from its
  // start.
  std::string out = "data:application/json;charset=utf-8;base64,";
  append_base64("foob", out);
  EXPECT_EQ(out, "data:application/json;charset=utf-8;base64,Zm9vYg==");
}

TEST(AppendBase64, KeepsZeroBytes) {
  std::string out;
  // The explicit length is needed: a view made from the bare literal would stop at the first zero
  // byte and be empty.
  append_base64(std::string_view("\0\0\0\0", 4), out);
  EXPECT_EQ(out, "AAAAAA==");
}

}  // namespace
}  // namespace zenvora::chain
