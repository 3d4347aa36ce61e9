// The one rule of what changed on screen: each part of the adapter state it
// names, and through a whole viewer run that a frame it calls unchanged
// looks exactly like the frame before, for the renderer and the terminal.
#include "pc/screen_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/screen_font.h"
#include "hosts/shared/picture_change.h"
#include "hosts/terminal/terminal_screen.h"
#include "pc/adapter.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/machine_time.h"
#include "pc/power.h"
#include "pc/renderer.h"
#include "pc/video_bios.h"
#include "support/fixture_files.h"
#include "viewer/program_entry.h"

namespace {

using pc::ScreenChanges;

void WriteDac(int entry, uint8_t r, uint8_t g, uint8_t b) {
  pc::PortWrite(pc::kPortDacWriteIndex, static_cast<uint8_t>(entry));
  for (uint8_t v : {r, g, b}) pc::PortWrite(pc::kPortDacData, v);
}

TEST(ScreenChanges, NamesThePartOfTheAdapterThatChanged) {
  pc::PowerOn({});
  pc::clock.frame = 1;
  pc::ScreenSeen seen{};
  EXPECT_TRUE(pc::TakeScreenChanges(seen).whole);
  EXPECT_FALSE(pc::TakeScreenChanges(seen).Any());

  struct Case {
    const char* what;
    void (*act)();
    bool ScreenChanges::*part;
  };
  const Case cases[] = {
      {"a cell written", [] { pc::WriteCell(3, 4, 'x', 0x1E); }, &ScreenChanges::text},
      {"the font loaded",
       [] {
         pc::VideoLoadUserFont(display::ScreenFont, 256, 0, 16, 0,
                               display::kScreenFontMeanings.data());
       },
       &ScreenChanges::font},
      {"a DAC entry of a text colour", [] { WriteDac(5, 63, 63, 0); }, &ScreenChanges::colours},
      {"the cursor moved", [] { pc::VideoSetCursorPosition(0, 10, 10); }, &ScreenChanges::cursor},
      {"the cursor's blink phase", [] { pc::clock.frame = pc::kCursorBlinkFrames; },
       &ScreenChanges::cursorPhase},
      {"the blink phase", [] { pc::clock.frame = 3 * pc::kCursorBlinkFrames; },
       &ScreenChanges::blinkPhase},
      {"the cursor parked", [] { pc::VideoSetCursorPosition(0, 25, 0); }, &ScreenChanges::cursor},
      {"refresh off", [] { pc::VideoRefreshControl(1); }, &ScreenChanges::refresh},
  };
  for (const Case& c : cases) {
    c.act();
    const ScreenChanges changes = pc::TakeScreenChanges(seen);
    EXPECT_TRUE(changes.*c.part) << c.what;
    ScreenChanges only{};
    only.*c.part = true;
    EXPECT_EQ(std::memcmp(&changes, &only, sizeof only), 0) << c.what << ": nothing else";
    EXPECT_FALSE(pc::TakeScreenChanges(seen).Any()) << c.what << ": reported once";
  }

  // What the picture does not show is no change: a DAC entry no text colour
  // uses, the cursor's blink while it is parked.
  WriteDac(100, 1, 2, 3);
  pc::clock.frame += pc::kCursorBlinkFrames;
  pc::VideoRefreshControl(0);
  const ScreenChanges changes = pc::TakeScreenChanges(seen);
  EXPECT_TRUE(changes.refresh);
  EXPECT_FALSE(changes.colours || changes.cursorPhase);
}

// At every frame of a run with keys, a frame the rule calls unchanged must
// look exactly as the one before it, to the renderer and to a terminal.
struct CheckingHost final : pc::Host {
  pc::ScreenSeen seen{};
  std::vector<uint8_t> previous, now;
  hosts::terminal::Screen previousCells{};
  int unchangedFrames = 0, changedFrames = 0;
  CheckingHost() : previous(pc::kFrameBytes), now(pc::kFrameBytes) {}

  [[noreturn]] static void Fail(const char* what) {
    ADD_FAILURE() << what << " in frame " << pc::clock.frame << ", which the rule calls unchanged";
    throw pc::MachineStop{1};
  }

  static bool SameScreen(const hosts::terminal::Screen& a, const hosts::terminal::Screen& b) {
    return std::equal(&a.cells[0][0], &a.cells[0][0] + pc::kRows * pc::kColumns, &b.cells[0][0]) &&
           a.cursorShown == b.cursorShown && a.cursorRow == b.cursorRow &&
           a.cursorColumn == b.cursorColumn;
  }

  void Frame() override {
    const ScreenChanges changes = pc::TakeScreenChanges(seen);
    pc::RenderFrame(now.data());
    const hosts::terminal::Screen cells = hosts::terminal::ScreenOfAdapter(
        pc::adapter, pc::clock.frame, {hosts::terminal::ColourDepth::kDirect, true, nullptr});
    if (!changes.Any()) {
      ++unchangedFrames;
      if (now != previous) Fail("the frame changed");
    } else {
      ++changedFrames;
    }
    ScreenChanges forTerminal = changes;
    forTerminal.cursorPhase = false;  // a terminal blinks its own cursor
    if (!forTerminal.Any()) {
      if (!SameScreen(cells, previousCells)) Fail("the terminal's cells changed");
    }
    previous.swap(now);
    previousCells = cells;
    // After the fade-in: a page on, the end (the marker blinks), the exit.
    if (pc::clock.frame == 200) pc::TypeKey(pc::kKeyPgDn);
    if (pc::clock.frame == 350) pc::TypeKey(pc::kKeyEnd);
    if (pc::clock.frame == 630) pc::TypeKey(pc::kKeyEsc);
  }
};

TEST(ScreenChanges, AFrameCalledUnchangedLooksExactlyAsTheOneBefore) {
  testing_support::CurrentDir here(testing_support::MakeTempDir());
  testing_support::WriteBytes("vyx!!!.TXT",
                              testing_support::ReadBytes(testing_support::BundledDocumentPath()));
  CheckingHost checker;
  pc::PowerOn({});
  pc::host = &checker;
  int status = 0;
  std::optional<int> code = pc::RunProgram(viewer::ProgramEntry, status);
  pc::host = nullptr;
  EXPECT_EQ(code, 255);
  EXPECT_GT(checker.unchangedFrames, 300);
  EXPECT_GT(checker.changedFrames, 100);
}

// A host that keeps the colours of the picture it shows redraws for a
// colour change only when a cell draws with that colour, as foreground or
// background: the viewer's blinking colour 5, on a screen without it, costs
// no picture.
TEST(PictureChange, AColourNoCellDrawsWithLeavesThePicture) {
  pc::PowerOn({});
  pc::adapter.text[24][79].attribute = 0xD2;  // the rest: grey on black
  uint32_t shown[16];
  std::memcpy(shown, pc::adapter.colours, sizeof shown);
  struct Case {
    int colour;         // the colour that changes; -1: none
    bool text, screen;  // text memory changed too; the screen switched on or off
    bool mayChange;
  };
  const Case cases[] = {
      {-1, false, false, false}, {5, false, false, false},
      {7, false, false, true},   // every cell's foreground
      {0, false, false, true},   // their background
      {2, false, false, true},   // one cell's foreground
      {13, false, false, true},  // its background, bright bit and all
      {5, true, false, true},    {5, false, true, true},
  };
  for (const Case& c : cases) {
    pc::ScreenChanges changes{};
    changes.colours = true;
    changes.text = c.text;
    changes.refresh = c.screen;
    const uint32_t before = c.colour >= 0 ? pc::adapter.colours[c.colour] : 0;
    if (c.colour >= 0) pc::adapter.colours[c.colour] ^= 0x3F3F3F;
    EXPECT_EQ(hosts::PictureMayChange(changes, shown), c.mayChange) << "colour " << c.colour;
    if (c.colour >= 0) pc::adapter.colours[c.colour] = before;
  }
}

}  // namespace
