// The text console on a freshly powered PC: writing, windows, attributes,
// keys and Ctrl-Break.
#include <gtest/gtest.h>

#include <string>

#include "console/text_console.h"
#include "pc/adapter.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine_time.h"
#include "pc/power.h"
#include "pc/speaker.h"

namespace {

using namespace console;

// Row r of the screen (1-based) as characters, columns a to b.
std::string Row(int r, int a = 1, int b = 80) {
  std::string text;
  // Both ends are inclusive and the text array counts from 0, so Row(5, 10, 14) reads text[4][9]
  // to text[4][13].
  for (int c = a; c <= b; ++c) text += static_cast<char>(pc::adapter.text[r - 1][c - 1].character);
  return text;
}

// Takes the column first, the opposite order to Row.
int Attr(int column, int row) {
  return pc::adapter.text[row - 1][column - 1].attribute;
}

// The order matters: StartConsole reads its startup attribute from the powered-on screen, and the
// mode set then makes that attribute current.
struct ConsoleTest : ::testing::Test {
  void SetUp() override {
    pc::PowerOn({});
    StartConsole();
    SetTextMode(kTextMode80x25);
  }
};

TEST_F(ConsoleTest, WritesWrapAtTheWindowEdgeAndLeaveTheCursorBehind) {
  SetWindow(10, 5, 14, 7);
  WriteText("abcdefg");
  EXPECT_EQ(Row(5, 10, 14), "abcde");
  EXPECT_EQ(Row(6, 10, 14), "fg   ");
  EXPECT_EQ(Row(5, 15, 15), " ");
  // The adapter counts from 0 over the whole screen: row 5, column 11 is the cell after "g", at
  // column 12 of row 6.
  EXPECT_EQ(pc::adapter.cursorRow, 5);
  EXPECT_EQ(pc::adapter.cursorColumn, 11);
}

TEST_F(ConsoleTest, WritingTheBottomRightCellScrollsAtOnce) {
  MoveCursor(1, 1);
  WriteText("top");
  SetForeground(14);
  SetBackground(1);
  MoveCursor(80, 25);
  WriteChar('Z');
  EXPECT_EQ(Row(24, 80, 80), "Z");
  EXPECT_EQ(Row(25), std::string(80, ' '));
  // Background 1 in the high four bits and foreground 14 in the low four give 0x1E.
  EXPECT_EQ(Attr(1, 25), 0x1E) << "the new row is blank in the current attribute";
  EXPECT_EQ(Row(1, 1, 3), "   ") << "row 1 scrolled away";
  EXPECT_EQ(pc::adapter.cursorRow, 24);
  EXPECT_EQ(pc::adapter.cursorColumn, 0);
}

TEST_F(ConsoleTest, ScrollingStaysInsideTheWindow) {
  MoveCursor(1, 1);
  WriteText("outside");
  SetWindow(4, 4, 6, 5);
  WriteText("abcdefgh");
  // The window holds 3 by 2 cells, so "f" fills its last one and scrolls "abc" away before "gh" is
  // written.
  EXPECT_EQ(Row(4, 4, 6), "def");
  EXPECT_EQ(Row(5, 4, 6), "gh ");
  WriteText("i");  // the window's bottom-right cell: scrolls at once
  EXPECT_EQ(Row(4, 4, 6), "ghi");
  EXPECT_EQ(Row(5, 4, 6), "   ");
  EXPECT_EQ(Row(1, 1, 7), "outside");
  EXPECT_EQ(Row(6, 4, 6), "   ");
}

TEST_F(ConsoleTest, ControlBytesActInsteadOfShowing) {
  SetWindow(5, 3, 20, 10);
  // After "abc" the cursor is in the window's fourth column; two steps back put X over the b.
  WriteText("abc\x08\x08X");  // two columns back, erasing nothing
  EXPECT_EQ(Row(3, 5, 8), "aXc ");
  WriteText("\x08\x08\x08\x08\x08Y");  // not past the first column
  EXPECT_EQ(Row(3, 5, 5), "Y");
  WriteText("\nZ");  // one row down, same column
  EXPECT_EQ(Row(4, 6, 6), "Z");
  WriteText("\rW\t");  // first column of the window; 9 shows its glyph
  EXPECT_EQ(Row(4, 5, 6), "W\t");
  // The bell is checked by differences, since the log and clock may already have moved; the write
  // itself must let machine time pass.
  size_t tones = pc::speaker.log.size();
  int64_t before = pc::clock.nowUs;
  WriteText("\x07");
  EXPECT_EQ(pc::speaker.log.size(), tones + 1);
  EXPECT_GT(pc::clock.nowUs, before);
  EXPECT_EQ(Row(4, 7, 7), " ") << "the bell draws nothing";
}

TEST_F(ConsoleTest, LineFeedOnTheLastRowScrollsTheWindow) {
  SetWindow(1, 1, 10, 2);
  // Each \r is needed because a line feed keeps the column; the second \n scrolls "one" out of the
  // two rows.
  WriteText("one\r\ntwo\r\nthree");
  EXPECT_EQ(Row(1, 1, 5), "two  ");
  EXPECT_EQ(Row(2, 1, 5), "three");
}

TEST_F(ConsoleTest, AttributeOperations) {
  struct Case {
    int start, fg, bg, expected;
  };
  // A colour of -1 skips that call. Foreground 20 is 16 + 4, which sets the blink bit: 0x07
  // becomes 0x84. Background keeps three bits and leaves blink alone: 9 counts as 1, and 0x8F with
  // 2 becomes 0xAF.
  const Case cases[] = {
      {0x07, 12, -1, 0x0C}, {0x1F, 3, -1, 0x13}, {0x07, 20, -1, 0x84},
      {0x8F, -1, 2, 0xAF},  {0x07, -1, 9, 0x17}, {0x4E, 0, 7, 0x70},
  };
  for (const Case& c : cases) {
    currentAttribute = static_cast<uint8_t>(c.start);
    if (c.fg >= 0) SetForeground(c.fg);
    if (c.bg >= 0) SetBackground(c.bg);
    EXPECT_EQ(currentAttribute, c.expected) << std::hex << c.start << " " << c.fg << " " << c.bg;
  }
}

TEST_F(ConsoleTest, BadWindowsAndPositionsAreIgnored) {
  SetWindow(3, 3, 10, 10);
  // In turn: left below 1, right before left, right past 80, bottom above top, bottom past 25.
  for (auto [l, t, r, b] : {std::array{0, 1, 5, 5},
                            {5, 1, 4, 5},
                            {1, 1, 81, 5},
                            {1, 6, 5, 5},
                            std::array{1, 1, 5, 26}}) {
    SetWindow(l, t, r, b);
    EXPECT_EQ(windowLeft, 3);
    EXPECT_EQ(windowBottom, 10);
  }
  // Positions count from the window's corner, so (2, 2) is screen cell (4, 4), where the two
  // refused moves must leave the cursor.
  MoveCursor(2, 2);
  MoveCursor(9, 1);  // column 9 of an 8-column window
  MoveCursor(1, 0);
  WriteChar('k');
  EXPECT_EQ(Row(4, 4, 4), "k");
}

TEST_F(ConsoleTest, ClearWindowFillsOnlyTheWindow) {
  SetBackground(2);
  SetWindow(4, 4, 77, 22);
  ClearWindow();
  EXPECT_EQ(Attr(4, 4), 0x27);
  EXPECT_EQ(Attr(77, 22), 0x27);
  EXPECT_EQ(Attr(3, 4), 0x07);
  EXPECT_EQ(Attr(78, 22), 0x07);
  EXPECT_EQ(pc::adapter.cursorRow, 3);
  EXPECT_EQ(pc::adapter.cursorColumn, 3);
}

TEST_F(ConsoleTest, WriteNumberInDecimalWithoutPadding) {
  // The lowest value is written as a subtraction because 2147483648 does not fit an int.
  for (int32_t n : {0, 7, -5, 800, 2147483647, -2147483647 - 1}) {
    SetTextMode(kTextMode80x25);
    WriteNumber(n);
    std::string expected = std::to_string(n);
    // Reading one cell more than the number needs would show a stray character after it.
    EXPECT_EQ(Row(1, 1, static_cast<int>(expected.size()) + 1), expected + " ");
  }
}

TEST_F(ConsoleTest, ExtendedKeyGivesZeroThenItsScanCode) {
  // The low byte is the character and the high byte the scan code. A zero character takes two
  // reads, 0 then 0x51 = 81, while 0x2247 takes one.
  pc::TypeKey(0x5100);  // PgDn
  pc::TypeKey(0x2247);  // G
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyByte(), 0);
  EXPECT_TRUE(KeyWaiting()) << "the kept scan code is ready";
  EXPECT_EQ(ReadKeyByte(), 81);
  EXPECT_EQ(ReadKeyByte(), 'G');
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(ConsoleTest, KeyboardBufferHoldsFifteenKeysAndBeepsOnOverflow) {
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(pc::TypeKey(static_cast<uint16_t>('a' + i)));
  EXPECT_FALSE(pc::TypeKey('z'));
  EXPECT_EQ(pc::speaker.log.size(), 1u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(ReadKeyByte(), 'a' + i);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(ConsoleTest, TonesBelowNineteenHertzAreNotPlayed) {
  StartTone(18);
  StopTone();
  EXPECT_TRUE(pc::speaker.log.empty());
  StartTone(400);
  // Pause counts milliseconds and the log microseconds.
  Pause(40);
  StopTone();
  ASSERT_EQ(pc::speaker.log.size(), 1u);
  EXPECT_EQ(pc::speaker.log[0].hz, 400);
  EXPECT_EQ(pc::speaker.log[0].lengthUs, 40'000);
}

TEST_F(ConsoleTest, TimeOfDayFollowsMachineTime) {
  // One second before midnight, so the pause of 1000 ms wraps all three fields to 0.
  pc::PowerOn({.timeOfDayUs = (23LL * 3600 + 59 * 60 + 59) * 1'000'000});
  TimeOfDay before = GetTimeOfDay();
  EXPECT_EQ(before.hour, 23);
  EXPECT_EQ(before.second, 59);
  Pause(1000);
  TimeOfDay after = GetTimeOfDay();
  EXPECT_EQ(after.hour, 0);
  EXPECT_EQ(after.minute, 0);
  EXPECT_EQ(after.second, 0);
}

// Ctrl-Break is acted on by the next write or key read.
TEST_F(ConsoleTest, BreakEndsTheProgramAtTheNextWriteOrRead) {
  for (bool byWrite : {true, false}) {
    SetTextMode(kTextMode80x25);
    MoveCursor(5, 3);
    // A key typed before the break must be dropped, not returned by ReadKeyByte.
    pc::TypeKey('x');
    pc::PressBreak();
    try {
      if (byWrite) {
        WriteText("never");
      } else {
        ReadKeyByte();
      }
      FAIL() << "no break";
    } catch (const pc::ProgramEnd& end) {
      EXPECT_EQ(end.exitCode, 255);
    }
    EXPECT_EQ(Row(3, 5, 7), "^C ");
    EXPECT_EQ(pc::adapter.cursorRow, 3) << "a line end follows";
    EXPECT_EQ(pc::adapter.cursorColumn, 0);
    EXPECT_EQ(pc::KeysWaiting(), 0) << "the buffer is emptied";
  }
}

TEST_F(ConsoleTest, StartupAttributeIsTheCellUnderTheCursorWithoutBlink) {
  // Powers on again because the attribute must be in place before StartConsole reads it; masking
  // the blink bit turns 0xCE into 0x4E.
  pc::PowerOn({});
  pc::adapter.text[0][0].attribute = 0xCE;
  StartConsole();
  EXPECT_EQ(startupAttribute, 0x4E);
  SetTextMode(kTextMode80x25);
  EXPECT_EQ(currentAttribute, 0x4E);
}

}  // namespace
