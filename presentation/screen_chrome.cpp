/*
 * Paints the fixed parts of the screen through the console and keeps the clock in row 1.
 * BuildScreen lays the texture down first and writes the title, help row, frame and label over it,
 * so the order decides what stays visible. UpdateClock draws only when the second differs from
 * lastSecond.
 */
#include "presentation/screen_chrome.h"

#include <string>

#include "console/text_console.h"
#include "pc/code_page.h"
#include "textstore/data_file.h"

namespace presentation {

uint16_t lastSecond;

namespace {

constexpr uint8_t kTexture = 0xB0;
constexpr int kFrameLeft = 2, kFrameTop = 3, kFrameRight = 79, kFrameBottom = 23;
constexpr int kLabelColumn = 33;
constexpr int kClockColumn = 71;
constexpr int kHelpRow = console::kScreenRows;

constexpr auto kTitleRow = pc::InKamenicky(
    u8"  Prohlížeč textů VYX 2.1       Textový průvodce pro obrazovku VGA              ");
constexpr auto kHelpText = pc::InKamenicky(
    u8"   \x18\x19, PgUp, PgDn, Home, End - Pohyb kurzoru          ESC - Konec prohlížeče");
constexpr auto kInnerRow = pc::InKamenicky(
    u8"║                                                                            ║");
static_assert(kTitleRow.size == console::kScreenColumns);
// The sizes count code page bytes, one for each cell. At 76 the help text ends before column 80 of
// the last row, where a write would scroll the screen.
static_assert(kHelpText.size == 76);
// The frame spans columns 2 to 79, which is 78 cells with both borders.
static_assert(kInnerRow.size == 78);

constexpr uint8_t kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8, kBottomRight = 0xBC;
constexpr uint8_t kHorizontal = 0xCD;

void PutAt(int column, int row, uint8_t character) {
  console::MoveCursor(column, row);
  console::WriteChar(character);
}

// Two decimal digits, with a leading "0" when the number has one.
std::string TwoDigits(uint16_t value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

}  // namespace

void BuildScreen() {
  using namespace console;
  SetForeground(kLightBlue);
  SetBackground(kBlue);
  ClearWindow();
  // Each cell gets its own cursor move; the write into the bottom-right cell
  // scrolls the screen, leaving row 25 blank.
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) PutAt(column, row, kTexture);
  }
  SetBackground(kBlue);
  SetForeground(kWhite);
  SetWindow(1, 1, kScreenColumns, kScreenRows);
  MoveCursor(1, 1);
  WriteText(kTitleRow.View());
  MoveCursor(1, kHelpRow);
  WriteText(kHelpText.View());
  DrawFrame(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom, kWhite);
  // DrawFrame has left the background green, so only the foreground is set for the label, which
  // overwrites part of the top border.
  SetForeground(kLightCyan);
  MoveCursor(kLabelColumn, kFrameTop);
  WriteText(" ");
  WriteText(textstore::View(textstore::DataFileName));
  WriteText(" ");
  WriteLineEnd();
}

void DrawFrame(int left, int top, int right, int bottom, int colour) {
  using namespace console;
  SetForeground(colour);
  SetBackground(kGreen);
  PutAt(left, top, kTopLeft);
  PutAt(right, top, kTopRight);
  PutAt(left, bottom, kBottomLeft);
  PutAt(right, bottom, kBottomRight);
  // The corners are already in place, so the edges run between them: columns 3 to 78 for the
  // viewer's frame.
  for (int column = left + 1; column <= right - 1; ++column) {
    PutAt(column, top, kHorizontal);
    PutAt(column, bottom, kHorizontal);
  }
  for (int row = top + 1; row <= bottom - 1; ++row) {
    MoveCursor(left, row);
    // This row has a fixed width and carries both side borders, so right must be left + 77 for
    // them to meet the corners.
    WriteText(kInnerRow.View());
    WriteLineEnd();
  }
}

void UpdateClock() {
  using namespace console;
  TimeOfDay time = GetTimeOfDay();
  // Within the same second the cursor and colours stay untouched.
  if (time.second == lastSecond) return;
  lastSecond = time.second;
  MoveCursor(kClockColumn, 1);
  SetBackground(kBlue);
  SetForeground(kYellow);
  WriteText(TwoDigits(time.hour));
  WriteText(":");
  WriteText(TwoDigits(time.minute));
  WriteText(":");
  WriteText(TwoDigits(time.second));
  // Eight clock characters and these two blanks fill columns 71 to 80.
  WriteText("  ");
}

}  // namespace presentation
