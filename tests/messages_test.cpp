// What vyx and vyx-pack say about what they were given: a name of any bytes
// never reaches the terminal raw, every message stays one short line, and
// a refusal names the argument at fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hosts/shared/excerpt.h"
#include "pc/utf8.h"
#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "support/pty_session.h"

namespace {

using testing_support::DirWithBundledDocument;
using testing_support::MakeTempDir;
using testing_support::RunProgramIn;
using testing_support::RunVyxArgs;
using testing_support::VyxRun;
using testing_support::WriteBytes;

// A name that sets an xterm's title, with a byte that is no UTF-8 and C1's
// CSI (as UTF-8) after it, and how every message shows it.
const std::string kHostile =
    "\x1b]0;PWNED\a\xff\xc2\x9b"
    "2J";
const std::string kShown = R"($'\033]0;PWNED\a\377\302\2332J')";

// True when `text` holds nothing a terminal takes as a command: no control
// character but the line ends, and only whole UTF-8 characters.
bool Harmless(const std::string& text) {
  for (size_t pos = 0; pos < text.size();) {
    const std::optional<char32_t> c = pc::DecodeUtf8(text, pos);
    if (!c || (*c < 0x20 && *c != '\n') || (*c >= 0x7F && *c < 0xA0)) return false;
  }
  return true;
}

TEST(Quoted, ShowsPrintableTextAsItIsAndEscapesTheRest) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"notes.txt", "notes.txt"},
      {"my notes (2).txt", "my notes (2).txt"},  // printable: as it is
      {"Poznámky ✓ 😀", "Poznámky ✓ 😀"},          // UTF-8 of 2, 3 and 4 bytes
      {"it's\\", "it's\\"},                      // nothing to escape: no quoting
      {"a\tb\nc\rd", R"($'a\tb\nc\rd')"},
      {"\a\b\v\f\x01\x1f\x7f", R"($'\a\b\v\f\001\037\177')"},
      {"it's\\\x1b", R"($'it\'s\\\033')"},  // inside $'...' ' and \ are escaped
      {"\xc2\x85"
       "C1",
       R"($'\302\205C1')"},                            // NEL: a control as UTF-8
      {"\xc0\xaf", R"($'\300\257')"},                  // an overlong '/'
      {"\xed\xa0\x80", R"($'\355\240\200')"},          // a surrogate
      {"\xf4\x90\x80\x80", R"($'\364\220\200\200')"},  // past U+10FFFF
      {"ab\xc3", R"($'ab\303')"},                      // a cut character
      {"č\x80ř", R"($'č\200ř')"},                      // a stray continuation byte
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(hosts::Quoted(c.text), c.shown) << c.text;
  // Cut as an excerpt is, the "..." after the word.
  EXPECT_EQ(hosts::Quoted(std::string(39, 'x') + "\x1b" + std::string(10, 'y')),
            "$'" + std::string(39, 'x') + "\\033'...");
  EXPECT_EQ(hosts::Quoted(std::string(50, '\x1b')).size(), 3 + 40 * 4 + 3);
  EXPECT_EQ(hosts::Quoted(std::string(5000, 'x'), hosts::kPathExcerptBytes),
            std::string(4096, 'x') + "...");
  EXPECT_EQ(hosts::QuotedWithin("unknown \"a\x1b\", a\x1b", "a\x1b"),
            R"(unknown "$'a\033'", $'a\033')");
}

// The hostile name through each message of vyx that names a file, a
// folder, an encoding, a terminal, a script's word or an argument.
TEST(HostileNames, AreQuotedInEveryMessageOfVyx) {
  const std::string dir = DirWithBundledDocument();
  const std::string folder = MakeTempDir() + "/" + kHostile;  // holds no document
  std::filesystem::create_directory(folder);
  std::string lines;
  for (int i = 0; i < 900; ++i) lines += "line\n";
  WriteBytes(dir + "/" + kHostile, lines);  // longer than the viewer holds
  WriteBytes(dir + "/plain.txt", "text\n");
  WriteBytes(dir + "/keys", "key Up " + kHostile + "\n");
  WriteBytes(dir + "/step", kHostile + " 5\n");
  WriteBytes(dir + "/wait", "wait 10\n");
  WriteBytes(dir + "/anykey", "wait 3000\nkey Enter\nwait 1000\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string said;  // what the message says around the name
  };
  const Case cases[] = {
      {"FILE",
       {"--headless", "--limit", "10", "missing/" + kHostile},
       "vyx: $'missing/\\033]0;PWNED"},
      {"+N hint",
       {"--headless", "--script", "wait", "--limit", "10", kHostile},
       "; vyx +799 " + kShown + " starts there"},
      {"-C", {"-C", "missing" + kHostile, "--headless"}, "vyx: -C $'missing\\033]0;"},
      {"missing document",
       {"-C", folder, "--headless", "--script", dir + "/anykey"},
       kShown.substr(2) + "; name a document"},
      {"--script", {"--headless", "--script", kHostile + "/x"}, "cannot read script $'\\033]0;"},
      {"script key", {"--headless", "--script", "keys"}, "unknown key: " + kShown},
      {"script step", {"--headless", "--script", "step"}, "unknown step: " + kShown},
      {"--dump",
       {"--headless", "--script", "wait", "--dump", kHostile + "/x"},
       "vyx: cannot write " + kShown.substr(0, kShown.size() - 1) + "/x'"},
      {"--encoding",
       {"--headless", "--encoding", kHostile, "plain.txt"},
       "vyx: plain.txt: unknown encoding \"" + kShown + "\""},
      {"--clock", {"--headless", "--clock", kHostile}, "not '" + kShown + "'"},
      {"extra argument", {"--headless", "plain.txt", kHostile}, "not expected: " + kShown},
      {"unknown option", {"--" + kHostile}, "unknown option $'--\\033]0;"},
      {"+N", {"+" + kHostile, "plain.txt"}, "vyx: $'+\\033]0;PWNED"},
  };
  for (const Case& c : cases) {
    const VyxRun run = RunVyxArgs(dir, c.args);
    EXPECT_NE(run.status, 0) << c.what;
    EXPECT_TRUE(Harmless(run.err)) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.what << ": " << run.err;
  }
}

// TERM is a name too: the terminal host's refusal quotes it.
TEST(HostileNames, AreQuotedInTheTerminalsRefusal) {
  testing_support::PtySession vyx =
      testing_support::StartInPty(DirWithBundledDocument(), {"--terminal"}, {"TERM=" + kHostile});
  EXPECT_NE(testing_support::WaitForExit(vyx, 10'000), 0);
  std::string said = vyx.output;  // the terminal's line ends are CR LF
  for (size_t at = said.find("\r\n"); at != std::string::npos; at = said.find("\r\n", at)) {
    said.erase(at, 1);
  }
  EXPECT_TRUE(Harmless(said)) << vyx.output;
  EXPECT_NE(vyx.output.find("the terminal " + kShown), std::string::npos) << vyx.output;
  testing_support::ClosePty(vyx);
}

VyxRun RunPack(const std::string& dir, const std::vector<std::string>& args) {
  return RunProgramIn(dir, VYX_PACK_BINARY, args);
}

// The hostile name through each message of vyx-pack that names a file or
// an encoding.
TEST(HostileNames, AreQuotedInEveryMessageOfVyxPack) {
  const std::string dir = MakeTempDir();
  WriteBytes(dir + "/" + kHostile, "{5}" + std::string(80, 'x') + "\n");  // too long a line
  WriteBytes(dir + "/plain.txt", "text\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string said;
  };
  const Case cases[] = {
      {"missing SOURCE", {"missing" + kHostile}, "vyx-pack: $'missing\\033]0;"},
      {"fault", {"--check", kHostile}, kShown + ":1:"},
      {"OUTPUT", {"plain.txt", "-o", kHostile + "/x"}, "vyx-pack: $'\\033]0;"},
      {"input itself", {kHostile, "-o", kHostile}, kShown + " is " + kShown + " itself"},
      {"--encoding", {"--encoding", kHostile, "plain.txt"}, "unknown encoding \"" + kShown + "\""},
      {"extra argument", {"plain.txt", kHostile}, "not expected: " + kShown},
  };
  for (const Case& c : cases) {
    const VyxRun run = RunPack(dir, c.args);
    EXPECT_NE(run.status, 0) << c.what;
    EXPECT_TRUE(Harmless(run.err)) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.what << ": " << run.err;
  }
}

// Arguments of 100,000 bytes: vyx-pack's messages quote an excerpt of 40
// bytes, or of 4,096 of a file's name, as vyx's do.
TEST(LongTokens, AreQuotedShortInEveryMessageOfVyxPack) {
  const std::string letters(100'000, 'q');
  constexpr size_t kWord = 40, kPath = 4096;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string token;  // the faulty token, empty: a message of the library's own
    size_t quoted;
  };
  const Case cases[] = {
      {"repeated flag", {"-" + std::string(100'000, 'h'), "--help=x"}, "", kWord},
      {"unknown option", {"--" + letters}, "--" + letters, kWord},
      {"extra argument", {"a", letters}, letters, kWord},
      {"--encoding", {"--encoding", letters, "-"}, letters, kWord},
      {"missing SOURCE", {"/" + letters}, "/" + letters, kPath},
      {"OUTPUT", {"-", "-o", "/" + letters}, "/" + letters, kPath},
  };
  for (const Case& c : cases) {
    const VyxRun run = RunPack(MakeTempDir(), c.args);
    EXPECT_NE(run.status, 0) << c.what;
    EXPECT_LT(run.err.size(), c.quoted + 200) << c.what << ": " << run.err.substr(0, 300);
    if (!c.token.empty()) {
      EXPECT_NE(run.err.find(c.token.substr(0, c.quoted) + "..."), std::string::npos)
          << c.what << ": " << run.err.substr(0, 300);
    }
  }
}

// A refusal names the argument that is wrong, not one after it, and an
// option mistyped by a letter or two gets the option meant.
TEST(Refusals, NameTheArgumentAtFault) {
  const std::string dir = DirWithBundledDocument();
  WriteBytes(dir + "/plain.txt", "text\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the first line, after "vyx: "
  };
  const Case cases[] = {
      {{"+abc", "plain.txt"}, "+abc: +N wants the number of a line, as +20"},
      {{"+-1", "plain.txt"}, "+-1: +N wants the number of a line, as +20"},
      {{"++5", "plain.txt"}, "++5: +N wants the number of a line, as +20"},
      {{"plain.txt", "+5x"}, "+5x: +N wants the number of a line, as +20"},
      {{"+99999999999999999999", "plain.txt"}, "+99999999999999999999: too large a line number"},
      {{"+3", "plain.txt", "+4"}, "+4: one start line only, and +3 came first"},
      {{"--windwo"}, "unknown option --windwo; did you mean --window?"},
      {{"--headles", "plain.txt"}, "unknown option --headles; did you mean --headless?"},
      {{"--scael", "2", "plain.txt"}, "unknown option --scael; did you mean --scale?"},
      {{"--wind"}, "unknown option --wind; did you mean --window?"},
      {{"-window"}, "unknown option -window; did you mean --window?"},
      {{"--encodign=UTF-8", "plain.txt"},
       "unknown option --encodign=UTF-8; did you mean --encoding?"},
      {{"--ver"}, "unknown option --ver"},  // --verbose or --version: neither is guessed
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"-x"}, "unknown option -x"},
  };
  for (const Case& c : cases) {
    const VyxRun run = RunVyxArgs(dir, c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err, "vyx: " + c.message + "\nTry 'vyx --help'.\n");
  }
  // The start line taken: as the value of an option, after "--" and at the
  // largest number, a '+' is no start line's.
  struct Taken {
    std::vector<std::string> args;
    std::string said;
  };
  std::filesystem::create_directory(dir + "/+folder");
  WriteBytes(dir + "/+folder/wait", "wait 10\n");
  WriteBytes(dir + "/+5", "five\n");
  const Taken taken[] = {
      {{"-C", "+folder", "--headless", "--script", "wait", "--limit", "10"}, ""},
      {{"--headless", "--limit", "10", "--", "+5"}, ""},
      {{"--headless", "--limit", "10", "+18446744073709551615", "plain.txt"},
       "plain.txt: +18446744073709551615 is past its last line, 1"},
  };
  for (const Taken& t : taken) {
    const VyxRun run = RunVyxArgs(dir, t.args);
    EXPECT_EQ(run.status, 124) << t.args.front() << ": " << run.err;
    EXPECT_NE(run.err.find(t.said), std::string::npos) << run.err;
  }
}

// Without a host option and away from a desktop, the message says which of
// standard input and output is no terminal.
TEST(Refusals, SayWhichStreamIsNoTerminal) {
  const std::string dir = DirWithBundledDocument();
  struct Case {
    const char* command;
    const char* said;
  };
  const Case cases[] = {
      {"exec \"$0\" >out.txt", "vyx: standard output is no terminal and"},
      {"exec \"$0\" </dev/null", "vyx: standard input is no terminal and"},
      {"\"$0\" </dev/null >out.txt 2>&1; s=$?; cat out.txt; exit $s",
       "vyx: standard input and output are no terminal and"},
  };
  for (const Case& c : cases) {
    testing_support::PtySession vyx = testing_support::StartInPty(
        dir, {"-c", c.command, VYX_BINARY}, {"DISPLAY", "WAYLAND_DISPLAY"}, 80, 25, "/bin/sh");
    EXPECT_EQ(testing_support::WaitForExit(vyx, 10'000), 2) << c.command << ": " << vyx.output;
    EXPECT_NE(vyx.output.find(c.said), std::string::npos) << c.command << ": " << vyx.output;
    testing_support::ClosePty(vyx);
  }
}

}  // namespace
