// `vyx --terminal` on a pseudo-terminal, drawn into libvterm: after the fade
// and after PgDn the terminal shows what a headless run of the same keys
// dumps, cell by cell, character and colours; no byte of the document
// reaches the terminal raw; a signal ends the run with the terminal's modes
// given back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/shared/beep_rate.h"
#include "hosts/terminal/ascii_stand_in.h"
#include "hosts/terminal/locale_charset.h"
#include "hosts/terminal/terminal_screen.h"
#include "pc/adapter.h"
#include "pc/utf8.h"
#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "support/pty_session.h"
#include "support/safety_net.h"
#include "support/stray_bytes.h"
#include "support/utf8_decode.h"
#include "support/vterm_screen.h"

namespace {

using namespace testing_support;
using namespace std::string_literals;

// Attribute palette registers of mode 3 (the dump does not carry them).
constexpr int kPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
constexpr int kClockRow = 0, kClockFirst = 70, kClockLast = 77;  // "HH:MM:SS", local time

constexpr int kTextureRow = 23;  // the viewer's all-alike row above the key help
using hosts::terminal::ColourDepth;

struct Style {
  const char* name;
  std::vector<std::string> env;
  ColourDepth colours;
  bool utf8;
  bool alternateScreen = true;    // terminfo has one
  const char* charset = nullptr;  // outside UTF-8: the locale's set when not ASCII
};

const Style kTrueColour{
    "TrueColour", {"COLORTERM=truecolor", "LC_ALL=C.UTF-8"}, ColourDepth::kDirect, true};
const Style k256Colours{"Colours256", {"LC_ALL=C.UTF-8"}, ColourDepth::k256, true};
const Style kAscii{"Ascii", {"COLORTERM=24bit", "LC_ALL=C"}, ColourDepth::kDirect, false};
// The Linux console: 16 colours whatever COLORTERM says, no alternate screen.
const Style kLinux{"Linux",
                   {"TERM=linux", "COLORTERM=truecolor", "LC_ALL=C.UTF-8"},
                   ColourDepth::k16,
                   true,
                   false};
// A Latin-2 locale, made for the test: its set has every Czech letter.
const Style kLatin2{"Latin2",    {"LC_ALL=cs_CZ.ISO-8859-2"}, ColourDepth::k256, false, true,
                    "ISO-8859-2"};

// A folder holding the Latin-2 locale that kLatin2 names, for LOCPATH; ""
// when localedef cannot make it.
std::string MakeLatin2Locale() {
  const std::string dir = MakeTempDir();
  const std::string command =
      "localedef -i cs_CZ -f ISO-8859-2 '" + dir + "/cs_CZ.ISO-8859-2' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? dir : "";
}

// The locale's set of `style`, opened once.
hosts::terminal::LocaleCharset& Charset(const Style& style) {
  static hosts::terminal::LocaleCharset charset;
  if (charset.converter == nullptr) hosts::terminal::OpenLocaleCharset(charset, style.charset);
  return charset;
}

// What the terminal takes from vyx, as UTF-8 for libvterm: a byte of the
// Latin-2 set is the character that encodes to it.
std::string AsUtf8(const std::string& bytes, const Style& style) {
  if (style.charset == nullptr) return bytes;
  static const std::vector<char32_t> table = [&] {
    std::vector<char32_t> made(256, U'?');
    for (char32_t u = 0xA0; u < 0x2FF; ++u) {
      const std::string& encoded = hosts::terminal::EncodeInCharset(Charset(style), u);
      if (encoded.size() == 1) made[static_cast<unsigned char>(encoded[0])] = u;
    }
    return made;
  }();
  std::string text;
  for (char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    pc::AppendUtf8(text, c >= 0xA0 ? table[c] : c);
  }
  return text;
}

// The character a cell shows for one that a glyph depicts.
char32_t Shown(char32_t c, const Style& style) {
  if (style.utf8) return c;
  if (style.charset != nullptr && c >= 0xA0 &&
      !hosts::terminal::EncodeInCharset(Charset(style), c).empty()) {
    return c;
  }
  return static_cast<char32_t>(hosts::terminal::AsciiStandIn(c));
}

std::string BundledDocument() {
  return ReadBytes(BundledDocumentPath());
}

// 60 lines: every byte but the line end 13 and the text end 26 in lines 1-4
// and again in 21-24 (the page after PgDn), colour codes in the others.
std::string EveryByte() {
  std::string values;
  for (int v = 0; v < 256; ++v) {
    if (v != 13 && v != 26) values += static_cast<char>(v);
  }
  std::string text;
  for (int line = 0; line < 60; ++line) {
    int part = line % 20;
    if (part < 4) {
      text += values.substr(static_cast<size_t>(part) * 64, 64);
    } else {
      text += static_cast<char>(200 + line % 16) + "Colour "s + std::to_string(line % 16);
    }
    text += "\r\n";
  }
  return text;
}

// 60 lines full of what would drive a terminal if sent raw.
std::string ControlBytes() {
  const std::string nasty[] = {
      "\x1b[2J\x1b[H"s,
      "\x9b"s + "31m"s,
      "\x1b]0;title\x07"s,
      "\x07\x08\x08\x7f"s,
      "\x00\x0a\x0c\x0e\x0f\x18"s,
      "\x1b"s + "c"s,
      "\x90"s + "q\x9c"s,
      "\x84\x85\x8d\x8e\x8f\x9d\x9e\x9f"s,
      "\x1b[?1049h\x1b[?25h"s,
      "\x1bP+q\x1b\\"s,
  };
  std::string text;
  for (int line = 0; line < 60; ++line) {
    text += "Line " + std::to_string(line + 1) + ": " + nasty[line % 10] + nasty[(line + 3) % 10] +
            " end\r\n";
  }
  return text;
}

struct Case {
  const char* name;
  std::string (*document)();
  const Style* style;
  int endSignal;
  bool keepScreen = false;                // --keep-screen: the last screen stays
  int startColumns = 80, startRows = 25;  // smaller: the size notice first
  int rows = pc::kRows;                   // the terminal's rows once it fits
};

const Case kCases[] = {
    {"Bundled", BundledDocument, &kTrueColour, SIGTERM},
    {"Bundled", BundledDocument, &k256Colours, SIGHUP, true},
    {"Bundled", BundledDocument, &kAscii, SIGINT},
    {"BundledFromSmall", BundledDocument, &kTrueColour, SIGTERM, false, 60, 20},
    {"EveryByte", EveryByte, &kTrueColour, SIGTERM, true},
    {"EveryByte", EveryByte, &kAscii, SIGHUP},
    {"ControlBytes", ControlBytes, &kTrueColour, SIGINT, true},
    {"ControlBytes", ControlBytes, &k256Colours, SIGTERM},
    {"Bundled", BundledDocument, &kLinux, SIGTERM},
    {"Bundled", BundledDocument, &kLatin2, SIGTERM},
    {"EveryByte", EveryByte, &kLatin2, SIGHUP, true},
    {"Bundled24Rows", BundledDocument, &k256Colours, SIGTERM, false, 80, 24, 24},
    {"BundledFromSmall24Rows", BundledDocument, &kTrueColour, SIGHUP, false, 60, 20, 24},
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name << " in " << c.style->name << ", ended by signal " << c.endSignal
       << (c.keepScreen ? ", screen kept" : "");
}

// What the terminal showed before vyx: it is back after the run.
constexpr char kShellScreen[] = "$ vyx\r\n";

uint32_t Terminal(uint32_t rgb, const Style& style) {
  if (style.colours == ColourDepth::k16) return hosts::terminal::NearestAnsi16(rgb);
  return style.colours == ColourDepth::kDirect ? rgb : hosts::terminal::NearestXterm256(rgb);
}

uint32_t DacColour(const nlohmann::json& dump, int entry) {
  auto widen = [&](int i) { return static_cast<uint32_t>(pc::Widen(dump["dac"][entry * 3 + i])); };
  return widen(0) << 16 | widen(1) << 8 | widen(2);
}

// Colour 5 blinks in real time: it may show either blink colour, or the
// saved one before the first blink.
bool ColourMatches(uint32_t shown, int colour, const nlohmann::json& dump, const Style& style) {
  if (shown == Terminal(DacColour(dump, kPalette[colour]), style)) return true;
  if (colour != 5) return false;
  for (uint32_t blink : {0xAA00AAu, 0x0000FFu, 0xFFFF00u}) {
    if (shown == Terminal(blink, style)) return true;
  }
  return false;
}

// Empty when vterm rows [0, rows) show dump rows [offset, offset + rows),
// dump row `leftOut` left out; else the first cell that differs.
std::string Mismatch(const Vterm& vterm, const nlohmann::json& dump, const Style& style,
                     int offset = 0, int rows = pc::kRows, bool withClock = true,
                     int leftOut = -1) {
  for (int row = 0; row < rows; ++row) {
    const int from = row + offset + (leftOut >= 0 && row + offset >= leftOut ? 1 : 0);
    std::vector<char32_t> text = DecodeUtf8(dump["text"][from].get<std::string>());
    for (int column = 0; column < pc::kColumns; ++column) {
      VtermCell shown = vterm.At(row, column);
      int attr = dump["attrs"][from][column].get<int>();
      char32_t want = Shown(text[column], style);
      bool clock = withClock && from == kClockRow && column >= kClockFirst && column <= kClockLast;
      bool characterOk = clock ? (column == 72 || column == 75
                                      ? shown.character == U':'
                                      : shown.character >= U'0' && shown.character <= U'9')
                               : shown.character == want;
      // A blank shows no foreground: any will do.
      const bool fgOk =
          want == U' ' || (ColourMatches(shown.fg, attr & 15, dump, style) &&
                           shown.fgIndexed != (style.colours == ColourDepth::kDirect));
      if (!characterOk || !fgOk || !ColourMatches(shown.bg, attr >> 4 & 7, dump, style) ||
          shown.bgIndexed == (style.colours == ColourDepth::kDirect)) {
        char where[160];
        std::snprintf(where, sizeof where,
                      "row %d column %d: shown U+%04X fg %06X bg %06X, dumped U+%04X attr %02X",
                      from + 1, column + 1, static_cast<unsigned>(shown.character), shown.fg,
                      shown.bg, static_cast<unsigned>(want), attr);
        return where;
      }
    }
  }
  return "";
}

// Feeds vyx's output into vterm until `done` holds (or the run ends).
bool PumpUntil(PtySession& session, Vterm& vterm, const std::function<bool()>& done,
               const Style& style = kTrueColour) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyMs);
  while (std::chrono::steady_clock::now() < deadline && !session.ended) {
    std::string fresh = ReadPty(session, 100);
    vterm.Feed(AsUtf8(fresh, style));
    if (!fresh.empty() && done()) return true;
  }
  return done();
}

// Empty when every SGR in `output` sets only the 16 indexed colours (30-37,
// 40-47, 90-97, 100-107) or resets; else the first that does more.
std::string NotSixteenColours(const std::string& output) {
  for (size_t at = 0; (at = output.find("\x1b[", at)) != std::string::npos; at += 2) {
    size_t end = output.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || output[end] != 'm') continue;
    std::string sgr = output.substr(at + 2, end - at - 2);
    for (size_t start = 0; start <= sgr.size();) {
      size_t semicolon = std::min(sgr.find(';', start), sgr.size());
      const int n = semicolon == start ? 0 : std::stoi(sgr.substr(start, semicolon - start));
      const bool ok = n == 0 || (n >= 30 && n <= 37) || (n >= 40 && n <= 47) ||
                      (n >= 90 && n <= 97) || (n >= 100 && n <= 107);
      if (!ok) return "ESC[" + sgr + "m";
      start = semicolon + 1;
    }
  }
  return "";
}

class TerminalRun : public testing::TestWithParam<Case> {};

TEST_P(TerminalRun, ShowsTheHeadlessScreenAfterTheFadeAndAfterPgDn) {
  const Case& c = GetParam();
  const Style& style = *c.style;
  std::vector<std::string> env = style.env;
  if (style.charset != nullptr) {
    const std::string locales = MakeLatin2Locale();
    ASSERT_NE(locales, "") << "localedef cannot make cs_CZ.ISO-8859-2";
    env.push_back("LOCPATH=" + locales);
  }
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/vyx!!!.TXT", c.document());
  VyxRun headless = RunVyx(dir, "wait 3000\ndump fade.json\nkey PgDn\nwait 500\ndump pgdn.json\n",
                           {"--limit", "3600"});
  ASSERT_EQ(headless.status, 124) << headless.err;
  const nlohmann::json fade = nlohmann::json::parse(ReadBytes(dir + "/fade.json"));
  const nlohmann::json pgdn = nlohmann::json::parse(ReadBytes(dir + "/pgdn.json"));

  std::vector<std::string> args = {"--terminal"};
  if (c.keepScreen) args.push_back("--keep-screen");
  PtySession session = StartInPty(dir, args, env, c.startColumns, c.startRows);
  Vterm vterm(c.startRows, c.startColumns);
  vterm.Feed(kShellScreen);
  if (c.startColumns < pc::kColumns || c.startRows < c.rows) {
    const std::string notice = "vyx needs a terminal of 80x25; this one is 60x20.";
    EXPECT_TRUE(PumpUntil(
        session, vterm, [&] { return vterm.RowText(0).starts_with(notice); }, style))
        << vterm.RowText(0);
    ResizePty(session, pc::kColumns, c.rows);
    vterm.Resize(c.rows, pc::kColumns);
  }
  // A terminal of 24 rows leaves out the texture row above the key help.
  const int leftOut = c.rows < pc::kRows ? kTextureRow : -1;
  std::string why;
  auto shows = [&](const nlohmann::json& dump) {
    return (why = Mismatch(vterm, dump, style, 0, c.rows, true, leftOut)).empty();
  };
  bool faded = PumpUntil(
      session, vterm, [&] { return shows(fade); }, style);
  EXPECT_TRUE(faded) << "after the fade, " << why;
  if (faded) {
    WritePty(session, "\x1b[6~");
    EXPECT_TRUE(PumpUntil(
        session, vterm, [&] { return shows(pgdn); }, style))
        << "after PgDn, " << why;
  }

  kill(session.pid, c.endSignal);
  std::string before = session.output;
  EXPECT_EQ(WaitForExit(session, kSafetyMs), 128 + c.endSignal);
  vterm.Feed(AsUtf8(session.output.substr(before.size()), style));
  // BEL only as the bell of a tone: the program's bell byte in a line sounds
  // one, and the bell rings for the tones as often as BeepSounds lets them.
  int bells = 0, paced = 0;
  int64_t dueUs = 0;
  for (const nlohmann::json& tone : pgdn["tones"]) {
    const auto startUs = std::llround(tone["start_ms"].get<double>() * 1000);
    paced += hosts::BeepSounds(dueUs, startUs) ? 1 : 0;
  }
  EXPECT_EQ(StrayBytes(AsUtf8(session.output, style), style.utf8 || style.charset, &bells), "");
  if (style.colours == ColourDepth::k16) {
    EXPECT_EQ(NotSixteenColours(session.output), "");
  }
  EXPECT_EQ(bells, paced);
  EXPECT_TRUE(SameModes(PtyModes(session), session.startModes)) << "terminal modes restored";
  EXPECT_TRUE(vterm.cursorVisible);
  if (c.keepScreen || !style.alternateScreen) {
    // The screen stays; the prompt's line comes below it, moving it up a row.
    EXPECT_EQ(vterm.CursorRow(), pc::kRows - 1);
    EXPECT_EQ(vterm.CursorColumn(), 0);
    if (faded) {
      EXPECT_EQ(Mismatch(vterm, pgdn, style, 1, pc::kRows - 1), "");
    }
  } else {
    // The screen from before is back, the cursor where it was.
    EXPECT_EQ(vterm.RowText(0), "$ vyx" + std::string(pc::kColumns - 5, ' '));
    for (int row = 1; row < pc::kRows; ++row) {
      EXPECT_EQ(vterm.RowText(row), std::string(pc::kColumns, ' ')) << "row " << row + 1;
    }
    EXPECT_EQ(vterm.CursorRow(), 1);
    EXPECT_EQ(vterm.CursorColumn(), 0);
  }
  ClosePty(session);
}

INSTANTIATE_TEST_SUITE_P(Runs, TerminalRun, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& run) {
                           return std::string(run.param.name) + run.param.style->name +
                                  std::to_string(run.param.endSignal) +
                                  (run.param.keepScreen ? "Kept" : "");
                         });

// The missing-file screen: the message in the built-in font's characters,
// the cursor shown behind the prompt, two bells; a key ends it with 13.
// With --keep-screen the prompt's line stays, the host's line below it;
// else the screen from before comes back with the host's line on it.
TEST(TerminalRun, MissingFileScreenAndItsEnd) {
  std::string dir = MakeTempDir();
  VyxRun headless = RunVyx(dir, "wait 1000\n", {"--limit", "1000"});
  ASSERT_EQ(headless.status, 124) << headless.err;
  const nlohmann::json& dump = headless.dump;
  for (bool keepScreen : {true, false}) {
    SCOPED_TRACE(keepScreen ? "--keep-screen" : "the screen from before");
    std::vector<std::string> args = {"--terminal"};
    if (keepScreen) args.push_back("--keep-screen");
    PtySession session = StartInPty(dir, args, kTrueColour.env);
    Vterm vterm(pc::kRows, pc::kColumns);
    std::string why;
    auto ready = [&] {
      why = Mismatch(vterm, dump, kTrueColour, 0, pc::kRows, false);
      return why.empty() && vterm.bells == 2;
    };
    EXPECT_TRUE(PumpUntil(session, vterm, ready)) << why << ", bells " << vterm.bells;
    EXPECT_TRUE(vterm.cursorVisible);
    EXPECT_EQ(vterm.CursorRow(), dump["cursor"]["row"].get<int>() - 1);
    EXPECT_EQ(vterm.CursorColumn(), dump["cursor"]["col"].get<int>() - 1);
    WritePty(session, "x");
    EXPECT_EQ(WaitForExit(session, kSafetyMs), 13);
    Vterm after(pc::kRows, pc::kColumns);
    after.Feed(session.output);
    // Below the prompt's line (or on the screen from before), the host's
    // line on where vyx looked.
    const int hintRow = keepScreen ? dump["cursor"]["row"].get<int>() : 0;
    EXPECT_EQ(Mismatch(after, dump, kTrueColour, 0, hintRow, false), "");
    EXPECT_EQ(after.RowText(hintRow).rfind("vyx: no vyx!!!.TXT in ", 0), 0u)
        << after.RowText(hintRow);
    EXPECT_TRUE(after.cursorVisible);
    EXPECT_GT(after.CursorRow(), hintRow);
    EXPECT_EQ(after.CursorColumn(), 0);
    EXPECT_TRUE(SameModes(PtyModes(session), session.startModes));
    ClosePty(session);
  }
}

// A run in the 80x25 pty with the bundled document, past its fade-in; `fade`
// is the headless dump of the same moment.
struct FadedRun {
  std::string dir = DirWithBundledDocument();
  nlohmann::json fade;
  PtySession session;
  Vterm vterm{pc::kRows, pc::kColumns};

  explicit FadedRun(const std::vector<std::string>& args = {"--terminal"},
                    const std::string& program = VYX_BINARY) {
    VyxRun headless = RunVyx(dir, "wait 3000\n", {"--limit", "3000"});
    EXPECT_EQ(headless.status, 124) << headless.err;
    fade = headless.dump;
    session = StartInPty(dir, args, kTrueColour.env, pc::kColumns, pc::kRows, program);
    std::string why;
    EXPECT_TRUE(PumpUntil(session, vterm,
                          [&] { return (why = Mismatch(vterm, fade, kTrueColour)).empty(); }))
        << "after the fade, " << why;
  }
  ~FadedRun() { ClosePty(session); }
};

// Coming back from Ctrl-Z, or a SIGCONT after a shell took the terminal,
// vyx draws the whole screen again: a terminal that shows nothing of it yet
// shows all of it afterwards.
TEST(TerminalRun, CtrlZAndSigcontRedrawTheWholeScreen) {
  FadedRun run;
  for (bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "Ctrl-Z" : "SIGCONT");
    if (byKey) {
      WritePty(run.session, "\x1a");  // the terminal's suspend character
    } else {
      kill(run.session.pid, SIGCONT);
    }
    Vterm fresh(pc::kRows, pc::kColumns);
    std::string why;
    EXPECT_TRUE(PumpUntil(run.session, fresh, [&] {
      return (why = Mismatch(fresh, run.fade, kTrueColour)).empty();
    })) << why;
  }
  kill(run.session.pid, SIGTERM);
  EXPECT_EQ(WaitForExit(run.session, kSafetyMs), 128 + SIGTERM);
  EXPECT_TRUE(SameModes(PtyModes(run.session), run.session.startModes));
}

// vyx --watch in the terminal: a save in place shows the new text at the
// same top line in the colours the fade left; a faulty save keeps the text,
// and is said once vyx has given the terminal back (said on the screen
// while vyx draws on it, it would be drawn over); Esc ends the run.
TEST(TerminalRun, WatchShowsEachSaveAtTheSameTopLine) {
  const std::string dir = MakeTempDir(), doc = dir + "/doc.txt";
  auto paged = [&](const std::string& word) {
    WriteBytes(doc, WordLines(word, 60));
    VyxRun run = RunVyx(dir, "wait 3000\nkey PgDn\nwait 500\n", {"doc.txt", "--limit", "3500"});
    EXPECT_EQ(run.status, 124) << run.err;
    return run.dump;
  };
  const nlohmann::json second = paged("second"), first = paged("first");
  PtySession session = StartInPty(dir, {"--terminal", "--watch", "doc.txt"}, kTrueColour.env);
  Vterm vterm(pc::kRows, pc::kColumns);
  WritePty(session, "\x1b[6~");  // PgDn, taken once the fade is over
  std::string why;
  EXPECT_TRUE(PumpUntil(session, vterm,
                        [&] { return (why = Mismatch(vterm, first, kTrueColour)).empty(); }))
      << "the first text, " << why;
  WriteBytes(doc, WordLines("second", 60));
  EXPECT_TRUE(PumpUntil(session, vterm,
                        [&] { return (why = Mismatch(vterm, second, kTrueColour)).empty(); }))
      << "the saved text, " << why;
  WriteBytes(doc, std::string("a\0\0\0b\0\0\0\0\0", 10));
  WritePty(session, "\x1b");
  EXPECT_EQ(WaitForExit(session, kSafetyMs), 255);
  Vterm after(pc::kRows, pc::kColumns);
  after.Feed(session.output);
  // (After the echo of the PgDn typed before vyx took the terminal.)
  EXPECT_NE(after.RowText(0).find("vyx: doc.txt: looks like a binary file"), std::string::npos)
      << after.RowText(0);
  EXPECT_TRUE(SameModes(PtyModes(session), session.startModes));
  ClosePty(session);
}

// The terminal going away ends the run: with SIGHUP, and through the end of
// input when SIGHUP is ignored (nohup).
TEST(TerminalRun, AHangUpEndsTheRun) {
  struct HangUpCase {
    const char* name;
    std::vector<std::string> args;
    std::string program;
    int status;
  };
  const HangUpCase cases[] = {
      {"SIGHUP", {"--terminal"}, VYX_BINARY, 128 + SIGHUP},
      {"nohup", {"-c", "trap '' HUP; exec \"$0\" --terminal", VYX_BINARY}, "/bin/sh", 128 + SIGHUP},
  };
  for (const HangUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    FadedRun run(c.args, c.program);
    HangUpPty(run.session);
    EXPECT_EQ(WaitForExit(run.session, kSafetyMs), c.status);
  }
}

// A real host hands the PC the local time of day at power-on: the clock in
// the corner shows the time now.
TEST(TerminalRun, TheClockShowsTheLocalTime) {
  FadedRun run;
  const std::vector<char32_t> row = DecodeUtf8(run.vterm.RowText(kClockRow));
  ASSERT_GE(row.size(), static_cast<size_t>(kClockLast + 1));
  const std::string shown(row.begin() + kClockFirst, row.begin() + kClockLast + 1);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int shownSeconds = std::stoi(shown.substr(0, 2)) * 3600 +
                           std::stoi(shown.substr(3, 2)) * 60 + std::stoi(shown.substr(6, 2));
  const int nowSeconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  const int apart = std::abs(nowSeconds - shownSeconds);
  EXPECT_LE(std::min(apart, 86400 - apart), 2) << shown;
}

// Shrunk below 80x25 in the middle of a run, the terminal shows the size
// notice; grown back, the screen again.
TEST(TerminalRun, ShrunkAndGrownBackShowsTheScreenAgain) {
  FadedRun run;
  ResizePty(run.session, 70, 20);
  run.vterm.Resize(20, 70);
  EXPECT_TRUE(PumpUntil(run.session, run.vterm, [&] {
    return run.vterm.RowText(0).starts_with("vyx needs a terminal of 80x25; this one is 70x20.");
  })) << run.vterm.RowText(0);
  ResizePty(run.session, pc::kColumns, pc::kRows);
  run.vterm.Resize(pc::kRows, pc::kColumns);
  std::string why;
  EXPECT_TRUE(PumpUntil(run.session, run.vterm, [&] {
    return (why = Mismatch(run.vterm, run.fade, kTrueColour)).empty();
  })) << why;
}

// A document without end (a sparse file of 1 TiB without a line end, a link
// to a file without end) is read to the bound: the screen comes, a signal
// ends the run with the terminal given back, and the cut is named after it.
TEST(TerminalRun, ALoadWithoutEndIsCutAtTheBound) {
  for (bool sparse : {true, false}) {
    SCOPED_TRACE(sparse ? "sparse" : "pagemap");
    const std::string dir = MakeTempDir();
    const std::string name = dir + "/vyx!!!.TXT";
    if (sparse) {
      ASSERT_EQ(truncate((WriteBytes(name, ""), name).c_str(), 1LL << 40), 0);
    } else {
      ASSERT_EQ(symlink("/proc/self/pagemap", name.c_str()), 0);
    }
    PtySession session = StartInPty(dir, {"--terminal"}, kTrueColour.env);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (session.output.find("Zobrazeny") == std::string::npos && !session.ended &&
           std::chrono::steady_clock::now() < deadline) {
      ReadPty(session, 50);
    }
    EXPECT_NE(session.output.find("Zobrazeny"), std::string::npos) << "the load ended";
    kill(session.pid, SIGTERM);
    EXPECT_EQ(WaitForExit(session, kSafetyMs), 128 + SIGTERM);
    EXPECT_NE(session.output.find("vyx: vyx!!!.TXT: only its first 64 MiB were read"),
              std::string::npos);
    EXPECT_TRUE(SameModes(PtyModes(session), session.startModes));
    ClosePty(session);
    unlink(name.c_str());
  }
}

// A TERM the host cannot draw on gets one line and status 2, and the
// terminal is not touched: no byte but that line, the modes as they were.
TEST(TerminalRun, RefusesATerminalTypeItCannotDrawOn) {
  const std::string longName(10'000, 'x');
  for (const std::string& env :
       {"TERM"s, "TERM="s, "TERM=dumb"s, "TERM=no-such-terminal"s, "TERM=" + longName}) {
    SCOPED_TRACE(env.substr(0, 30));
    PtySession session = StartInPty(DirWithBundledDocument(), {"--terminal"}, {env});
    EXPECT_EQ(WaitForExit(session, kSafetyMs), 2);
    EXPECT_TRUE(session.output.starts_with("vyx: ")) << session.output;
    EXPECT_EQ(session.output.find('\n'), session.output.size() - 1) << "one line";
    EXPECT_EQ(session.output.find('\x1b'), std::string::npos) << "no terminal control";
    EXPECT_LT(session.output.size(), 200u) << "a long TERM is not echoed whole";
    EXPECT_TRUE(SameModes(PtyModes(session), session.startModes));
    ClosePty(session);
  }
}

// A signal that ends the process at once still gives the terminal back
// (modes, colours, keypad, cursor) and ends it as that signal would.
TEST(TerminalRun, ASignalThatEndsAtOnceGivesTheTerminalBack) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  for (int signal : {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) {
    SCOPED_TRACE(strsignal(signal));
    FadedRun run;
    const size_t before = run.session.output.size();
    kill(run.session.pid, signal);
    EXPECT_EQ(WaitForExit(run.session, kSafetyMs), 128 + signal);
    EXPECT_TRUE(SameModes(PtyModes(run.session), run.session.startModes));
    const std::string last = run.session.output.substr(before);
    EXPECT_NE(last.find("\x1b[0m"), std::string::npos) << "colours reset";
    EXPECT_NE(last.find("\x1b>"), std::string::npos) << "keypad mode off";
    EXPECT_TRUE(last.ends_with("\x1b[?25h")) << "the cursor shown";
  }
}

// --terminal (or its --keep-screen) away from a terminal says what it
// needs; without a host
// option, away from a terminal and a display, vyx says which hosts there are.
TEST(TerminalRun, NeedsATerminal) {
  struct Refusal {
    std::vector<std::string> args;
    const char* said;
  };
  for (const Refusal& c :
       {Refusal{{"--terminal"}, "needs a terminal on standard input and output"},
        Refusal{{"--keep-screen"}, "needs a terminal on standard input and output"},
        // The window's option and the terminal's.
        Refusal{{"--scale", "2", "--keep-screen"}, "vyx: --keep-screen is for the terminal only\n"},
        Refusal{{},
                "no graphical display is reachable; choose a host: --terminal, --window or "
                "--headless\n"}}) {
    VyxRun run = RunVyxArgs(DirWithBundledDocument(), c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace

namespace {

// A program that keeps the cursor parked but brings it into view for a
// moment around every second frame start (as the viewer's clock and page
// draws do now and then): the terminal's cursor stays off, since a frame
// shown at such a moment would leave it on through the sleep after it.
TEST(TerminalRun, ACursorInViewForAMomentStaysOff) {
  PtySession session =
      StartInPty(MakeTempDir(), {}, {"LC_ALL=C.UTF-8"}, 80, 25, CURSOR_VISITS_BINARY);
  const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
  while (std::chrono::steady_clock::now() < settled && !session.ended) ReadPty(session, 50);
  WritePty(session, "\x1b");
  EXPECT_EQ(WaitForExit(session, kSafetyMs), 255);
  const size_t shown = session.output.find("\x1b[?25h");
  EXPECT_NE(shown, std::string::npos);
  EXPECT_EQ(shown, session.output.rfind("\x1b[?25h")) << "the cursor shown before the way out";
  ClosePty(session);
}

}  // namespace
