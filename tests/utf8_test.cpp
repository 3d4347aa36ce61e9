/*
 * Checks UTF-8 encoding and decoding against one table: each code point goes through the encoder,
 * the length function, the appending form and the decoder, and all must agree with the same
 * expected bytes.
 */
#include "pc/utf8.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

TEST(Utf8, EachLengthEncodesToItsBytesAndBack) {
  struct Case {
    char32_t c;
    std::string bytes;
  };
  // Both sides of each change of length are here: 0x7F takes one byte and 0x80 two, 0x7FF two and
  // 0x800 three, 0xFFFF three and 0x10000 four.
  const Case cases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {U'ř', "\xC5\x99"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {U'═', "\xE2\x95\x90"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    char bytes[4];
    const int length = pc::EncodeUtf8(c.c, bytes);
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(length)), c.bytes)
        << std::hex << static_cast<uint32_t>(c.c);
    EXPECT_EQ(length, pc::Utf8Length(c.c)) << std::hex << static_cast<uint32_t>(c.c);
    // The leading x shows that appending keeps what was there.
    std::string appended = "x";
    pc::AppendUtf8(appended, c.c);
    EXPECT_EQ(appended, "x" + c.bytes) << std::hex << static_cast<uint32_t>(c.c);
    // The decoder must move pos past exactly the bytes it used.
    std::size_t pos = 0;
    EXPECT_EQ(pc::DecodeUtf8(c.bytes, pos), c.c) << std::hex << static_cast<uint32_t>(c.c);
    EXPECT_EQ(pos, c.bytes.size());
  }
}

}  // namespace
