// The page's own CP852 table (it has no iconv) is iconv's CP852.
#include "pack/code_page_852.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace {

TEST(CodePage852, EveryHighByteIsTheCharacterIconvReads) {
  iconv_t converter = iconv_open("UTF-32LE", "CP852");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  for (int code = 0x80; code < 0x100; ++code) {
    char byte = static_cast<char>(code);
    char32_t c = 0;
    char* in = &byte;
    char* to = reinterpret_cast<char*>(&c);
    size_t inLeft = 1, toLeft = sizeof c;
    ASSERT_NE(iconv(converter, &in, &inLeft, &to, &toLeft), static_cast<size_t>(-1)) << code;
    EXPECT_EQ(static_cast<unsigned>(pack::kCodePage852[code - 0x80]), static_cast<unsigned>(c))
        << "byte " << std::hex << code;
  }
  iconv_close(converter);
}

}  // namespace
