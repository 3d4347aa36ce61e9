// The decoration of the viewer's screen, cell for cell, and the clock.
#include "presentation/screen_chrome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/text_console.h"
#include "pc/adapter.h"
#include "pc/code_page.h"
#include "pc/power.h"
#include "pc/utf8.h"
#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "textstore/data_file.h"

namespace {

using namespace testing_support;

// The cell is a string, not a char, because the box and shade characters take several bytes each
// in UTF-8. A count of zero gives an empty string.
std::string Repeat(const std::string& cell, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += cell;
  return text;
}

// The screen after the decoration is drawn, as characters...
std::vector<std::string> ExpectedRows() {
  std::vector<std::string> rows;
  rows.push_back(
      "  Prohlížeč textů VYX 2.1       Textový průvodce pro obrazovku VGA              ");
  rows.push_back(Repeat("░", 80));
  rows.push_back("░╔" + Repeat("═", 30) + " vyx!!!.TXT " + Repeat("═", 34) + "╗░");
  // Rows are numbered from 1 here, as on screen: three rows come before these 19 and three after,
  // 25 in all, so row r lies at index r - 1.
  for (int r = 4; r <= 22; ++r) rows.push_back("░║" + std::string(76, ' ') + "║░");
  rows.push_back("░╚" + Repeat("═", 76) + "╝░");
  rows.push_back(Repeat("░", 80));
  rows.push_back(
      "   ↑↓, PgUp, PgDn, Home, End - Pohyb kurzoru          ESC - Konec prohlížeče    ");
  return rows;
}

// ...and as colours: T texture light blue on blue, W white on blue, F white
// on green, L light cyan on green.
std::vector<std::string> ExpectedColours() {
  std::vector<std::string> rows;
  rows.push_back(std::string(80, 'W'));
  rows.push_back(std::string(80, 'T'));
  // One letter stands for one cell: the 12 L cells take columns 33 to 44, exactly where the file
  // name label stands between its 30 and 34 border pieces.
  rows.push_back("T" + std::string(31, 'F') + std::string(12, 'L') + std::string(35, 'F') + "T");
  // Runs one row further than the loop in ExpectedRows, since the bottom border has the same
  // colours as the rows above it.
  for (int r = 4; r <= 23; ++r) rows.push_back("T" + std::string(78, 'F') + "T");
  rows.push_back(std::string(80, 'T'));
  // The last four cells are blank in the text row, so only their attribute shows that they differ
  // from the rest.
  rows.push_back(std::string(76, 'W') + std::string(4, 'T'));
  return rows;
}

// The high digit is the background and the low one the foreground: 0x2F is white (15) on green
// (2). Any letter not listed counts as L.
int AttributeOf(char code) {
  switch (code) {
    case 'T':
      return 0x19;
    case 'W':
      return 0x1F;
    case 'F':
      return 0x2F;
    default:
      return 0x2B;
  }
}

// Turns an adapter byte into UTF-8 through the code page table, so that screen cells compare with
// the literals above.
std::string CellUtf8(uint8_t code) {
  std::string out;
  pc::AppendUtf8(out, pc::kKamenicky[code]);
  return out;
}

TEST(ScreenChrome, WholeScreenAfterBuildScreen) {
  pc::PowerOn({});
  console::StartConsole();
  console::SetTextMode(console::kTextMode80x25);
  // The name has to be set before the screen is built, because the label in row 3 shows it.
  textstore::Assign(textstore::DataFileName, "vyx!!!.TXT");
  presentation::BuildScreen();
  std::vector<std::string> rows = ExpectedRows(), colours = ExpectedColours();
  for (int r = 0; r < 25; ++r) {
    std::string shown;
    for (int c = 0; c < 80; ++c) {
      // Text is gathered and compared a whole row at a time, since a byte index into the UTF-8 row
      // is no column. The colour rows are plain ASCII and can be indexed by cell.
      shown += CellUtf8(pc::adapter.text[r][c].character);
      EXPECT_EQ(pc::adapter.text[r][c].attribute, AttributeOf(colours[r][c]))
          << "row " << r + 1 << " column " << c + 1;
    }
    EXPECT_EQ(shown, rows[r]) << "row " << r + 1;
  }
  // The row comparison sees only what a code maps to; this pins the raw code of the first arrow,
  // in row 25, column 4.
  EXPECT_EQ(pc::adapter.text[24][3].character, 0x18) << "the arrows are 18h and 19h";
  EXPECT_EQ(pc::adapter.cursorRow, 3) << "the label's line end leaves row 4";
  EXPECT_EQ(pc::adapter.cursorColumn, 0);
}

TEST(ScreenChrome, HeadlessScreenShowsTheDecorationAroundThePage) {
  VyxRun run = RunVyx(DirWithBundledDocument(), "wait 1500\n");
  const nlohmann::json& d = run.dump;
  std::vector<std::string> rows = ExpectedRows(), colours = ExpectedColours();
  // Everything but the page, the status fields and the clock.
  auto pageDrawn = [](int row, int col) {
    // Counted from 1. Columns 3 and 78, the margins inside the frame, stay under the check.
    return (row >= 4 && row <= 22 && col >= 4 && col <= 77) ||
           (row == 23 && col >= 10 && col <= 64) || (row == 1 && col >= 71);
  };
  for (int r = 1; r <= 25; ++r) {
    std::string expected = rows[r - 1];
    for (int c = 1; c <= 80; ++c) {
      if (pageDrawn(r, c)) continue;
      EXPECT_EQ(AttrAt(d, r, c), AttributeOf(colours[r - 1][c - 1])) << r << "," << c;
    }
  }
  EXPECT_EQ(TextAt(d, 3, 33, 12), " vyx!!!.TXT ");
  EXPECT_EQ(TextAt(d, 25, 77, 4), "    ");
}

TEST(Clock, ShowsTheTimeOfDayAndTicksOncePerSecond) {
  std::string dir = DirWithBundledDocument();
  // The dumps fall at 2.1, 2.5 and 2.9 s, which from 09:05:05 is all within second 07, so the
  // write counts of a and c must agree. The run ends at 3.5 s, in second 08, after at least one
  // more drawing.
  VyxRun run = RunVyx(dir,
                      "wait 2100\ndump " + dir + "/a.json\nwait 400\ndump " + dir +
                          "/b.json\nwait 400\ndump " + dir + "/c.json\nwait 600\n",
                      {"--clock", "09:05:05", "--limit", "3500"});
  nlohmann::json a = nlohmann::json::parse(ReadBytes(dir + "/a.json"));
  nlohmann::json b = nlohmann::json::parse(ReadBytes(dir + "/b.json"));
  nlohmann::json c = nlohmann::json::parse(ReadBytes(dir + "/c.json"));
  EXPECT_EQ(TextAt(b, 1, 71, 10), "09:05:07  ");         // at 2.5 s
  EXPECT_EQ(TextAt(run.dump, 1, 71, 10), "09:05:08  ");  // at 3.5 s
  for (int col = 71; col <= 80; ++col) EXPECT_EQ(AttrAt(b, 1, col), 0x1E) << "yellow on blue";
  EXPECT_EQ(a["writes"], c["writes"]) << "passes within one second write nothing";
  EXPECT_GT(run.dump["writes"].get<int>(), c["writes"].get<int>());
}

// In the first run 2.5 s from 23:59:58 ends half a second past midnight, and second zero is shown.
// In the second run the early dump, at 12:01:00.5, still finds ten blanks, and the end, at
// 12:01:01.5, finds the time.
TEST(Clock, MidnightAndTheSecondThatIsZero) {
  VyxRun midnight =
      RunVyx(DirWithBundledDocument(), "", {"--clock", "23:59:58", "--limit", "2500"});
  EXPECT_EQ(TextAt(midnight.dump, 1, 71, 10), "00:00:00  ");
  // The loop starts at 12:01:00: the first drawing waits for second 1.
  std::string dir = DirWithBundledDocument();
  VyxRun zero = RunVyx(dir, "wait 1500\ndump " + dir + "/early.json\n",
                       {"--clock", "12:00:59", "--limit", "2500"});
  nlohmann::json early = nlohmann::json::parse(ReadBytes(dir + "/early.json"));
  EXPECT_EQ(TextAt(early, 1, 71, 10), std::string(10, ' '));
  EXPECT_EQ(TextAt(zero.dump, 1, 71, 10), "12:01:01  ");
}

}  // namespace
