/*
 * Draws one page of the text store into the panel and its line range into the status row. ShowPage
 * either draws both or, from the end position on, only the end marker. DrawStatus has to run
 * before DrawPanel, because it leaves the colours that lines without a code are drawn in.
 */
#include "presentation/page_view.h"

#include <algorithm>
#include <string_view>

#include "console/text_console.h"
#include "format/data_file_format.h"
#include "pc/code_page.h"
#include "textstore/text_store.h"

namespace presentation {

namespace {

constexpr int kStatusRow = 23;
constexpr int kRangeColumn = 10;
constexpr int kPageColumn = 55;
constexpr int kPanelLeft = 4, kPanelTop = 4, kPanelRight = 77, kPanelBottom = 22;
using format::kFirstColourCode;

constexpr auto kRangeText = pc::InKamenicky(u8" Zobrazeny řádky ");
constexpr auto kBorderRepair = pc::InKamenicky(u8"═════");
constexpr std::string_view kEndMarker = "       *  Konec textu  *      ";

// The colour code of line k, or -1 when it carries none.
int ColourCode(int k) {
  const uint8_t* slot = textstore::LineSlot(k);
  // A slot is a length byte followed by the text, so an empty line has no first character to test.
  if (slot[0] == 0 || !format::IsColourCode(slot[1])) return -1;
  return slot[1];
}

std::string_view LineText(int k) {
  const uint8_t* slot = textstore::LineSlot(k);
  return {reinterpret_cast<const char*>(slot + 1), slot[0]};
}

// Leaves the panel's colours set for the lines that carry no colour code.
void DrawStatus(int16_t top) {
  using namespace console;
  SetBackground(kPanelBackground);
  SetForeground(kPanelText);
  MoveCursor(kRangeColumn, kStatusRow);
  WriteText(kRangeText.View());
  WriteNumber(top);
  WriteText("-");
  WriteNumber(top + kPageLines);
  WriteText(" z ");
  WriteNumber(textstore::lineCount);
  WriteText(" ");
  SetForeground(kWhite);
  // The range varies in width, so the border cells after it are drawn again, covering what a
  // longer text left there.
  WriteText(kBorderRepair.View());
  SetForeground(kPanelText);
  MoveCursor(kPageColumn, kStatusRow);
  WriteText(" Strana:");
  WriteNumber(top / kPageLines);
  WriteText(" ");
}

void DrawPanel(int16_t top) {
  using namespace console;
  SetWindow(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom);
  ClearWindow();
  for (int i = 1; i <= top && i <= textstore::lineCount; ++i) {
    if (int code = ColourCode(i); code >= 0) SetForeground(code - kFirstColourCode);
  }
  // Only lines that exist are drawn: a short text leaves the rest blank.
  int last = std::min<int>(top + kPageLines - 1, textstore::lineCount);
  for (int i = std::max<int>(top, 1); i <= last; ++i) {
    MoveCursor(1, i - top + 1);
    if (int code = ColourCode(i); code >= 0) {
      // The code byte shows as a blank; the store stays as it was loaded.
      SetForeground(code - kFirstColourCode);
      WriteChar(' ');
      WriteText(LineText(i).substr(1));
    } else {
      WriteText(LineText(i));
    }
  }
}

void DrawEndMarker() {
  using namespace console;
  SetBackground(kGreen);
  SetForeground(kMagenta);
  MoveCursor(kRangeColumn, kStatusRow);
  WriteText(kEndMarker);
}

}  // namespace

int32_t EndPosition() {
  return std::max(2, textstore::lineCount - (kPageLines));
}

int32_t LastPageTop() {
  return std::max(1, textstore::lineCount - (kPageLines + 1));
}

void ShowPage(int16_t top) {
  console::SetWindow(1, 1, console::kScreenColumns, console::kScreenRows);
  if (top < EndPosition()) {
    DrawStatus(top);
    DrawPanel(top);
  } else {
    DrawEndMarker();
  }
  console::SetWindow(1, 1, console::kScreenColumns, console::kScreenRows);
}

}  // namespace presentation
