// libFuzzer target: any text memory, DAC, palette and cursor, in any style,
// becomes bytes with no control byte outside the host's own sequences, and
// a real terminal (libvterm) shows exactly the cells the host meant, after
// a full frame and after an update.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/terminal/terminal_screen.h"
#include "pc/adapter.h"
#include "pc/power.h"
#include "support/stray_bytes.h"
#include "support/vterm_screen.h"

namespace {

void TakeRegisters(FuzzedDataProvider& in) {
  pc::Adapter& a = pc::adapter;
  for (uint8_t& value : a.dac) value = in.ConsumeIntegral<uint8_t>() & 0x3F;
  for (uint8_t& value : a.palette) value = in.ConsumeIntegral<uint8_t>() & 0x3F;
  a.pelMask = in.ConsumeIntegral<uint8_t>();
  a.modeControl = in.ConsumeIntegral<uint8_t>();
  a.refreshOn = in.ConsumeBool();
  a.cursorRow = in.ConsumeIntegralInRange(0, pc::kRows + 1);
  a.cursorColumn = in.ConsumeIntegralInRange(0, pc::kColumns - 1);
  pc::ResolveColours();
}

// Cells from the input, as many as it holds; the rest stay as they are.
void TakeCells(FuzzedDataProvider& in, size_t count) {
  for (size_t i = 0; i < count && in.remaining_bytes() >= 3; ++i) {
    const int at = in.ConsumeIntegralInRange(0, pc::kRows * pc::kColumns - 1);
    const uint8_t character = in.ConsumeIntegral<uint8_t>();
    pc::WriteCell(at / pc::kColumns, at % pc::kColumns, character, in.ConsumeIntegral<uint8_t>());
  }
}

[[noreturn]] void Fail(const char* what, int row = -1, int column = -1, uint32_t want = 0,
                       uint32_t shown = 0) {
  std::fprintf(stderr, "%s at row %d column %d: meant %X, shown %X\n", what, row, column, want,
               shown);
  std::abort();
}

void CheckShown(const testing_support::Vterm& vterm, const hosts::terminal::Screen& screen,
                const hosts::terminal::Style& style) {
  for (int row = 0; row < pc::kRows; ++row) {
    for (int column = 0; column < pc::kColumns; ++column) {
      const hosts::terminal::Cell& want = screen.cells[row][column];
      const testing_support::VtermCell shown = vterm.At(row, column);
      if (shown.character != want.character) {
        Fail("character", row, column, want.character, shown.character);
      }
      // A blank shows no foreground: the host leaves the one in force.
      if (want.character != U' ' && shown.fg != want.fg) {
        Fail("foreground", row, column, want.fg, shown.fg);
      }
      if (shown.bg != want.bg) Fail("background", row, column, want.bg, shown.bg);
      const bool direct = style.colours == hosts::terminal::ColourDepth::kDirect;
      if (want.character != U' ' && shown.fgIndexed == direct) Fail("colour kind", row, column);
    }
  }
  if (vterm.cursorVisible != screen.cursorShown) Fail("cursor visibility");
  if (screen.cursorShown &&
      (vterm.CursorRow() != screen.cursorRow || vterm.CursorColumn() != screen.cursorColumn)) {
    Fail("cursor place", vterm.CursorRow(), vterm.CursorColumn());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  constexpr hosts::terminal::ColourDepth kColours[] = {hosts::terminal::ColourDepth::kDirect,
                                                       hosts::terminal::ColourDepth::k256,
                                                       hosts::terminal::ColourDepth::k16};
  const hosts::terminal::ColourDepth colours = kColours[in.ConsumeIntegralInRange(0, 2)];
  const hosts::terminal::Style style{colours, in.ConsumeBool(), nullptr};
  pc::PowerOn({});
  testing_support::Vterm vterm(pc::kRows, pc::kColumns);
  vterm.Feed("\x1b[?25l");  // as the host starts: the cursor hidden
  hosts::terminal::State state{};
  int64_t frame = in.ConsumeIntegralInRange<int64_t>(0, 1 << 20);
  TakeRegisters(in);
  TakeCells(in, pc::kRows * pc::kColumns);
  for (int pass = 0; pass < 2; ++pass) {
    const hosts::terminal::Screen screen =
        hosts::terminal::ScreenOfAdapter(pc::adapter, frame, style);
    std::string bytes;
    hosts::terminal::AppendFrame(screen, style, state, bytes);
    const std::string stray = testing_support::StrayBytes(bytes, style.utf8);
    if (!stray.empty()) Fail(stray.c_str());
    vterm.Feed(bytes);
    CheckShown(vterm, screen, style);
    // The update: a few cells, registers and the blink phase changed.
    frame += in.ConsumeIntegralInRange(1, 64);
    if (in.ConsumeBool()) TakeRegisters(in);
    TakeCells(in, in.ConsumeIntegralInRange(0, 40));
  }
  return 0;
}
