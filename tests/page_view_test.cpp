// The status row and the panel as the page view draws them.
#include "presentation/page_view.h"

#include <gtest/gtest.h>

#include <string>

#include "console/text_console.h"
#include "pc/adapter.h"
#include "pc/power.h"
#include "support/loaded_text.h"
#include "textstore/data_file.h"
#include "textstore/text_store.h"

namespace {

// Coordinates count from 1 and both ends are included, so Row(23, 10, 37) reads text[22][9] to
// text[22][36], 28 characters.
std::string Row(int r, int a, int b) {
  std::string text;
  for (int c = a; c <= b; ++c) text += static_cast<char>(pc::adapter.text[r - 1][c - 1].character);
  return text;
}

// Takes the column first, the reverse of Row, and keeps only the low four bits of the attribute,
// the foreground colour.
int Fg(int column, int row) {
  return pc::adapter.text[row - 1][column - 1].attribute & 0x0F;
}

struct PageViewTest : ::testing::Test {
  void Load(const std::string& bytes) { testing_support::PowerOnWithText(bytes); }
  void LoadNumbered(int count) { Load(testing_support::NumberedLines(count)); }
  void TearDown() override { textstore::ReleaseText(); }
};

// " Zobrazeny řádky " in Kamenický bytes.
const std::string kRange =
    " Zobrazeny \xA9\xA0"
    "dky ";

TEST_F(PageViewTest, StatusFieldsOfTheFirstPage) {
  LoadNumbered(500);
  presentation::ShowPage(1);
  // The range text has 17 characters and "1-20 z 500 " has 11, so the field ends in column 37 and
  // the border resumes in column 38.
  EXPECT_EQ(Row(23, 10, 37), kRange + "1-20 z 500 ");
  EXPECT_EQ(Row(23, 38, 42), std::string(5, '\xCD'));
  EXPECT_EQ(Row(23, 55, 64), " Strana:0 ");
  EXPECT_EQ(pc::adapter.text[22][9].attribute, 0x2B) << "light cyan on green";
  EXPECT_EQ(pc::adapter.text[22][37].attribute, 0x2F) << "white border glyphs";
  EXPECT_EQ(Row(4, 4, 10), "line 1 ");
  EXPECT_EQ(Row(22, 4, 11), "line 19 ");
  EXPECT_EQ(console::windowRight, 80) << "returns with the full-screen window";
}

TEST_F(PageViewTest, PageNumberIsTopDivNineteen) {
  LoadNumbered(500);
  for (auto [top, page] : {std::pair{18, "0"}, {19, "1"}, {37, "1"}, {38, "2"}, {190, "10"}}) {
    presentation::ShowPage(static_cast<int16_t>(top));
    // " Strana:" fills columns 55 to 62, so the number starts in column 63; the two digits of page
    // 10 end in column 64.
    EXPECT_EQ(Row(23, 55, 63 + static_cast<int>(std::string(page).size()) - 1),
              std::string(" Strana:") + page)
        << top;
  }
  // From page 10 to 9 the longer field's last space stays in column 65.
  presentation::ShowPage(189);
  EXPECT_EQ(Row(23, 55, 65), " Strana:9  ");
}

TEST_F(PageViewTest, ShorterFieldLeavesTheBorderItWroteBefore) {
  LoadNumbered(500);
  presentation::ShowPage(100);
  presentation::ShowPage(99);
  EXPECT_EQ(Row(23, 10, 39), kRange + "99-118 z 500 ");
  // Top 100 made a field of 31 characters, up to column 40, and top 99 makes one of 30. Column 40
  // has to turn back into border, or a stray space would stay there.
  EXPECT_EQ(Row(23, 40, 45), std::string(6, '\xCD'));
}

TEST_F(PageViewTest, EndPositionWritesOnlyTheMarker) {
  LoadNumbered(100);
  presentation::ShowPage(80);
  EXPECT_EQ(Row(22, 4, 10), "line 98");
  // Counted after page 80 is drawn, so the difference is the work of top 81 alone; redrawing a
  // panel row as well would push it past 30.
  uint64_t writes = pc::adapter.writes;
  presentation::ShowPage(81);
  EXPECT_EQ(pc::adapter.writes - writes, 30u) << "only columns 10 to 39 of row 23";
  EXPECT_EQ(Row(23, 10, 39), "       *  Konec textu  *      ");
  EXPECT_EQ(Fg(10, 23), 5);
  EXPECT_EQ(Row(22, 4, 10), "line 98") << "the panel keeps the last page";
  presentation::ShowPage(1);
  EXPECT_EQ(Row(23, 10, 42), kRange + "1-20 z 100 " + std::string(5, '\xCD'))
      << "the next page covers the marker";
}

TEST_F(PageViewTest, LinesTakeTheColourOfTheLastCodeAtOrAboveThem) {
  std::string bytes;
  bytes += "plain\r\n";  // 1: light cyan
  // The literal is split because a hex escape swallows the hex digits after it, here the b of
  // "brown". The colour is the code minus 200: 206 gives 6 and 215 gives 15, while 199 and 216 lie
  // outside the range.
  bytes +=
      "\xCE"
      "brown\r\n";       // 2: code 206, colour 6
  bytes += "after\r\n";  // 3: still 6
  bytes += "\r\n";       // 4: empty, changes nothing
  bytes += "\xCD\r\n";   // 5: only the code, colour 5
  bytes += "flash\r\n";  // 6: 5
  bytes +=
      "\xC7"
      "199 is text\r\n";  // 7: still 5
  bytes +=
      "\xD8"
      "216 is text\r\n";  // 8: still 5
  bytes +=
      "\xD7"
      "white\r\n";  // 9: 15
  for (int i = 10; i <= 40; ++i) bytes += "x\r\n";
  Load(bytes);
  presentation::ShowPage(1);
  const int expected[] = {11, 6, 6, -1, 5, 5, 5, 5, 15};
  for (int line = 1; line <= 9; ++line) {
    if (expected[line - 1] >= 0) {
      EXPECT_EQ(Fg(4, line + 3), expected[line - 1]) << line;
    }
  }
  EXPECT_EQ(Row(5, 4, 9), " brown") << "the code byte shows as a space";
  EXPECT_EQ(Row(8, 4, 5), " \x20") << "a line of only the code is one space";
  EXPECT_EQ(Row(10, 4, 4), "\xC7");
  EXPECT_EQ(textstore::LineSlot(2)[1], 0xCE) << "the store is left as it was";
  // Colours above the top line count, the last one wins.
  presentation::ShowPage(3);
  EXPECT_EQ(Fg(4, 4), 6);
  presentation::ShowPage(7);
  EXPECT_EQ(Fg(4, 4), 5);
}

TEST_F(PageViewTest, LineFeedOnThePanelsLastRowScrollsThePanel) {
  std::string bytes;
  for (int i = 1; i <= 18; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  bytes += "last\nbelow\r\n";
  for (int i = 20; i <= 30; ++i) bytes += "more\r\n";
  Load(bytes);
  presentation::ShowPage(1);
  EXPECT_EQ(Row(21, 4, 7), "last");
  EXPECT_EQ(Row(22, 4, 12), "    below");
  EXPECT_EQ(Row(4, 4, 9), "line 2");
  EXPECT_EQ(Row(3, 4, 4), " ") << "the scroll stays inside the panel";
}

TEST_F(PageViewTest, ShortTextDrawsOnlyItsLines) {
  LoadNumbered(5);
  presentation::ShowPage(1);
  EXPECT_EQ(Row(8, 4, 9), "line 5");
  EXPECT_EQ(Row(9, 4, 77), std::string(74, ' '));
  EXPECT_EQ(Row(22, 4, 77), std::string(74, ' '));
  // The end of the range is counted from the top line and is not cut to the 5 lines of the text.
  EXPECT_EQ(Row(23, 10, 35), kRange + "1-20 z 5 ");
}

}  // namespace
