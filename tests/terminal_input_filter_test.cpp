// What of the terminal's input reaches libtermkey: everything but the CSI
// sequences it cannot parse, also when a read cuts a sequence in two.
#include "hosts/terminal/terminal_input_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Filtered(const std::vector<std::string>& reads, bool utf8, bool flush = false) {
  hosts::TerminalInputFilter filter{utf8, 0, {}, false, false};
  std::string out;
  for (const std::string& read : reads) hosts::FilterTerminalInput(filter, read, out);
  if (flush) hosts::FlushTerminalInput(filter, out);
  return out;
}

TEST(TerminalInputFilter, LeavesOutOnlyWhatLibtermkeyCannotParse) {
  struct Case {
    std::vector<std::string> reads;
    bool utf8;
    std::string out;
  };
  const Case cases[] = {
      {{"\x1b[A\x1b[6~q\x1bOP"}, true, "\x1b[A\x1b[6~q\x1bOP"},  // keys go on as they are
      {{"a\x1b[!Db"}, true, "ab"},                               // an intermediate byte
      {{"\x1b[>A\x1b[?A"}, false, ""},                           // private markers are
      {{"\x1b[1111111111u"}, true, ""},                          // ten digits
      {{"\x1b[123456789u"}, true, "\x1b[123456789u"},            // nine fit
      {{"\x1b[u\x9b;5u\x1b[97;5u"}, false, "\x1b[97;5u"},        // CSI u needs a code
      {{"\x1b[25\x10\x10~\x1b[2\xc5~x"}, true, "x"},             // other bytes inside
      {{"x\x9b!A"}, false, "x"},                                 // the C1 CSI
      {{"\xc4\x9b"}, true, "\xc4\x9b"},                          // ě: 9Bh inside a character
      {{"\xc5\xff\x9b!A"}, true, "\xc5\xff"},  // after bytes that are no character, a CSI
      {{"\x1b[", "6~"}, true, "\x1b[6~"},      // a sequence cut by a read
      {{"\x1b[!", "D"}, true, ""},
      {{"\x1b"}, true, "\x1b"},            // a lone Esc at once
      {{"\x1b", "[6~"}, true, "\x1b[6~"},  // its rest in the next read
      {{"\x1b", "[!D"}, true, "\x1b[0~"},  // ... ended harmlessly
      {{"\x1b", "x"}, true, "\x1bx"},
      // An ESC that went on before a sequence left out is ended harmlessly
      // too: the bytes after the sequence would join it into another.
      {{"\x1b\x1b[!D[#"}, true, "\x1b[0~[#"},
      {{"\x1b", "\x1b[!D[#"}, true, "\x1b[0~[#"},
      {{"\x1b\x1b\x1b\x1b[##\x1bP[##\x1bPq4~"}, true, "\x1b\x1b\x1b[0~[##\x1bPq4~"},
  };
  for (const Case& c : cases) {
    std::string all;
    for (const std::string& read : c.reads) all += read + "|";
    EXPECT_EQ(Filtered(c.reads, c.utf8), c.out) << testing::PrintToString(all);
  }
  // A sequence still open when no more comes goes on as it stands.
  EXPECT_EQ(Filtered({"\x1b[1;5"}, true), "");
  EXPECT_EQ(Filtered({"\x1b[1;5"}, true, true), "\x1b[1;5");
}

}  // namespace
