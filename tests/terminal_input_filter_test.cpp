// What of the terminal's input reaches libtermkey: everything but the CSI
// sequences it cannot parse and the control strings, also when a read cuts
// a sequence in two.
#include "hosts/terminal/terminal_input_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Filtered(const std::vector<std::string>& reads, bool utf8, bool flush = false) {
  hosts::terminal::InputFilter filter{utf8, 0, {}, false, false, false};
  std::string out;
  for (const std::string& read : reads) hosts::terminal::FilterTerminalInput(filter, read, out);
  if (flush) hosts::terminal::FlushTerminalInput(filter, out);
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
      // (The ESC inside the sequence cuts it; ESC P then begins a string.)
      {{"\x1b\x1b\x1b\x1b[##\x1bP[##\x1bPq4~"}, true, "\x1b\x1b\x1b[0~"},
      // An ESC cuts a sequence short and begins anew: the Esc key gets through.
      {{"\x1b[12\x1b"}, true, "\x1b"},
      {{"\x1b[1;5\x1b[A"}, false, "\x1b[A"},
      {{"\x1b", "[1;5\x1b[B"}, true, "\x1b[0~\x1b[B"},
      // CSI ~ needs a key's number, CSI 27 ~ a character's code, however
      // its 27 is written: libtermkey reads the number left out regardless.
      {{"\x1b[~\x1b[;~\x1b[:~\x1b[3~"}, true, "\x1b[3~"},
      {{"\x1b[27~\x1b[27;5~\x1b[0:27;5;:~\x1b[27;5;97~"}, true, "\x1b[27;5;97~"},
      {{"\x1b[27;;97~\x9b"
        "27;2;9:7~"},
       false,
       "\x1b[27;;97~\x9b"
       "27;2;9:7~"},
      // A sequence longer than any key's, however well formed.
      {{"\x1b[" + std::string(40, '1') + ";" + std::string(40, '2') + "~x"}, true, "x"},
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

// A control string is left out to its end, however long: libtermkey would
// hold it until its terminator, and one longer than its buffer for good.
TEST(TerminalInputFilter, LeavesOutControlStringsToTheirEnd) {
  struct Case {
    std::vector<std::string> reads;
    bool utf8;
    std::string out;
  };
  const std::string xs(300, 'x');
  const Case cases[] = {
      {{"a\x1b]0;title\x07"
        "b"},
       true,
       "ab"},                                          // OSC, ended by BEL
      {{"a\x1b]52;c;" + xs + "\x1b\\b"}, true, "ab"},  // ... by ST
      {{"a\x1bP1$r0m\x1b\\b"}, false, "ab"},           // DCS
      {{"a\x1b]0;t\x18"
        "b\x1bPq\x1a"
        "c"},
       true,
       "abc"},                                // CAN and SUB end one too
      {{"\x9d" + xs + "\x9cq"}, false, "q"},  // the C1 forms
      {{"\x90" + xs + "\x9cq"}, true, "q"},
      {{"\xe2\x9d\x8c\xc2\x90"}, true, "\xe2\x9d\x8c\xc2\x90"},  // 9Dh, 90h inside characters
      {{"\x9d"
        "0;\xe2\x9c\x9c\x9cq"},
       true,
       "q"},                                                // 9Ch inside one ends nothing
      {{"\x1b]11;rgb:", xs, "0/0\x1b\\", "q"}, true, "q"},  // over several reads
      // An ESC ends the string and begins anew: the Esc key, a cursor key.
      {{"\x1b]" + xs, "\x1b"}, true, "\x1b"},
      {{"\x1bP" + xs + "\x1b"}, false, "\x1b"},
      {{"\x1b]" + xs + "\x1b[Bq"}, true, "\x1b[Bq"},
      // An ESC gone on alone before the string is ended harmlessly.
      {{"\x1b", "]0;t\x07q"}, true, "\x1b[0~q"},
      {{"\x1b\x1bP" + xs + "\x1b\\q"}, true, "\x1b[0~q"},
  };
  for (const Case& c : cases) {
    std::string all;
    for (const std::string& read : c.reads) all += read + "|";
    EXPECT_EQ(Filtered(c.reads, c.utf8, true), c.out) << testing::PrintToString(all);
  }
}

}  // namespace
