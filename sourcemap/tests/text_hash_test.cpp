#include "zenvora/sourcemap/text_hash.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

namespace zenvora::sourcemap {
namespace {

// The reference vectors of SipHash-2-4: key 00 01 .. 0f, message 00 01 .. (n - 1). The rounds
// are the only difference to the SipHash-1-3 that the tables use.
TEST(SipHash, MatchesTheReferenceVectors) {
  const SipKey key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
  struct Case {
    std::size_t length;
    uint64_t hash;
  };
  const Case cases[] = {
      {0, 0x726fdb47dd0e0e31ULL},  {1, 0x74f839c593dc67fdULL},  {7, 0xab0200f58b01d137ULL},
      {8, 0x93f5f5799a932462ULL},  {15, 0xa129ca6149be45e5ULL}, {16, 0x3f2acc7f57c29bdbULL},
      {63, 0x958a324ceb064572ULL},
  };
  for (const Case& row : cases) {
    std::string message(row.length, '\0');
    for (std::size_t i = 0; i < row.length; ++i) message[i] = static_cast<char>(i);
    EXPECT_EQ((sip_hash<2, 4>(message, key)), row.hash) << "length " << row.length;
  }
}

TEST(SipHash, TheKeyChangesEveryHash) {
  const SipKey one{1, 2};
  const SipKey other{1, 3};
  for (const std::string& text : {std::string(), std::string("a"), std::string(100, 'x')}) {
    EXPECT_NE((sip_hash<1, 3>(text, one)), (sip_hash<1, 3>(text, other))) << text;
  }
}

TEST(TextHash, IsStableWithinTheProcessAndSpreadsNearTexts) {
  EXPECT_EQ(text_hash("name"), text_hash(std::string("name")));
  std::unordered_set<uint32_t> low_bits;
  for (int i = 0; i < 4096; ++i)
    low_bits.insert(static_cast<uint32_t>(text_hash(std::to_string(i)) & 0xffff));
  // 4096 draws from 65536 values: a few dozen coincide by chance, never hundreds.
  EXPECT_GT(low_bits.size(), 3900u);
}

// Every byte and the length count: texts of one length that differ in one byte, and texts that
// differ only in trailing zero bytes, hash apart, in the low bits too.
TEST(QuickTextHash, IsStableAndSpreadsNearTextsOfEveryTailLength) {
  EXPECT_EQ(quick_text_hash("name"), quick_text_hash(std::string("name")));
  for (std::size_t length = 1; length <= 24; ++length) {
    std::unordered_set<uint32_t> low_bits;
    const std::string base(length, 'a');
    for (std::size_t at = 0; at < length; ++at) {
      for (char byte = 'b'; byte <= 'q'; ++byte) {
        std::string text = base;
        text[at] = byte;
        low_bits.insert(static_cast<uint32_t>(quick_text_hash(text)));
      }
    }
    EXPECT_EQ(low_bits.size(), length * 16) << "length " << length;
  }
  std::unordered_set<uint64_t> zeros;
  for (std::size_t length = 0; length <= 24; ++length)
    zeros.insert(quick_text_hash(std::string(length, '\0')));
  EXPECT_EQ(zeros.size(), 25u);
  std::unordered_set<uint32_t> numbers;
  for (int i = 0; i < 4096; ++i)
    numbers.insert(static_cast<uint32_t>(quick_text_hash(std::to_string(i)) & 0xffff));
  EXPECT_GT(numbers.size(), 3900u);
}

}  // namespace
}  // namespace zenvora::sourcemap
