// UTF-8 checked as a stream: whatever the blocks and wherever a fault
// stands among long runs of text, the check says what a character-by-
// character decoding of the whole says.
#include "pack/utf8_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pc/utf8.h"

namespace {

bool DecodesWhole(const std::string& bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    if (!pc::DecodeUtf8(bytes, pos)) return false;
  }
  return true;
}

bool CheckedInBlocks(const std::string& bytes, std::size_t block) {
  pack::Utf8Check check;
  for (std::size_t at = 0; at < bytes.size(); at += block) {
    pack::CheckUtf8(check, std::string_view(bytes).substr(at, block));
  }
  pack::FinishUtf8Check(check);
  return !check.faulty;
}

TEST(Utf8Check, AgreesWithDecodingWholeWhereverBlocksAndFaultsFall) {
  // Characters of every length, the edges of each range, and the faults
  // that a check of lengths alone would miss.
  const std::vector<std::string> good = {"a",
                                         " ",
                                         "\n",
                                         "\x7F",
                                         "\xC2\x80",
                                         "\xDF\xBF",
                                         "ř",
                                         "\xE0\xA0\x80",
                                         "\xED\x9F\xBF",
                                         "\xEE\x80\x80",
                                         "\xEF\xBF\xBF",
                                         "\xF0\x90\x80\x80",
                                         "\xF4\x8F\xBF\xBF",
                                         "═",
                                         "plain ascii text of some length"};
  const std::vector<std::string> bad = {"\x80",
                                        "\xBF",
                                        "\xC0\x80",
                                        "\xC1\xBF",
                                        "\xE0\x9F\xBF",
                                        "\xED\xA0\x80",
                                        "\xED\xBF\xBF",
                                        "\xF0\x8F\xBF\xBF",
                                        "\xF4\x90\x80\x80",
                                        "\xF5\x80\x80\x80",
                                        "\xFF",
                                        "\xC3",
                                        "\xE2\x82",
                                        "\xF0\x9F\x98",
                                        "\xC3\xC3\xA1",
                                        "\xE2\x82\xAC\x80"};
  std::mt19937 random(28);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int pieces = 1 + static_cast<int>(random() % 60);
    for (int i = 0; i < pieces; ++i) {
      if (random() % 12 == 0) {
        text += bad[random() % bad.size()];
      } else {
        text += good[random() % good.size()];
      }
    }
    const bool valid = DecodesWhole(text);
    EXPECT_EQ(pack::IsValidUtf8(text), valid) << testing::PrintToString(text);
    for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                    std::size_t{16}, std::size_t{17}, std::size_t{64}}) {
      EXPECT_EQ(CheckedInBlocks(text, block), valid)
          << testing::PrintToString(text) << " in blocks of " << block;
    }
  }
}

// A cut sequence at the end is a fault of a whole text, and none of a start.
TEST(Utf8Check, ASequenceCutByTheEnd) {
  const std::string start = std::string(40, 'x') + "\xF0\x9F\x98";
  EXPECT_FALSE(pack::IsValidUtf8(start));
  EXPECT_TRUE(pack::IsValidUtf8(start, true));
  EXPECT_FALSE(pack::IsValidUtf8(std::string(40, 'x') + "\xF0\x20", true));
  EXPECT_TRUE(CheckedInBlocks(start + "\x80" + std::string(40, 'y'), 43));
}

}  // namespace
