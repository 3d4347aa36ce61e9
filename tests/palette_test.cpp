// The colour table through the adapter's ports: index stepping, the scaled
// writes of the fades and the retrace wait.
#include "display/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "display/screen_font.h"
#include "display/video.h"
#include "pc/adapter.h"
#include "pc/machine_time.h"
#include "pc/power.h"
#include "pc/video_bios.h"

namespace {

using namespace display;

// Each test starts from a PC just powered on. savedPalette and blinkCounter belong to the program,
// not the adapter, so the tests that depend on them set them first.
struct PaletteTest : ::testing::Test {
  void SetUp() override { pc::PowerOn({}); }
};

TEST_F(PaletteTest, DefaultPaletteOfModeThree) {
  struct Case {
    int entry, r, g, b;
  };
  for (Case c : {Case{0, 0, 0, 0},
                 {5, 0x2A, 0, 0x2A},
                 {20, 0x2A, 0x15, 0},
                 {56, 0x15, 0x15, 0x15},
                 {63, 0x3F, 0x3F, 0x3F},
                 {64, 0, 0, 0},
                 {255, 0, 0, 0}}) {
    EXPECT_EQ(pc::adapter.dac[c.entry * 3 + 0], c.r) << c.entry;
    EXPECT_EQ(pc::adapter.dac[c.entry * 3 + 1], c.g) << c.entry;
    EXPECT_EQ(pc::adapter.dac[c.entry * 3 + 2], c.b) << c.entry;
  }
}

TEST_F(PaletteTest, DataPortStepsPerComponentAndWrapsAt256) {
  pc::PortWrite(pc::kPortDacWriteIndex, 255);
  // Six writes starting at entry 255: 1, 2 and 3 fill it, then 4, 5 and 0xFF go to entry 0, where
  // 0xFF keeps its low six bits.
  for (int v : {1, 2, 3, 4, 5, 0xFF}) pc::PortWrite(pc::kPortDacData, static_cast<uint8_t>(v));
  EXPECT_EQ(pc::adapter.dac[255 * 3 + 2], 3);
  EXPECT_EQ(pc::adapter.dac[0], 4) << "wraps to entry 0";
  EXPECT_EQ(pc::adapter.dac[2], 0x3F) << "masked to 6 bits";
  pc::PortWrite(pc::kPortDacReadIndex, 255);
  uint8_t read[5];
  for (uint8_t& v : read) v = pc::PortRead(pc::kPortDacData);
  EXPECT_EQ(read[0], 1);
  EXPECT_EQ(read[2], 3);
  EXPECT_EQ(read[3], 4);
  EXPECT_EQ(read[4], 5);
}

TEST_F(PaletteTest, ReadPaletteCopiesAllEntriesInOrder) {
  ReadPalette(savedPalette);
  EXPECT_TRUE(std::equal(savedPalette, savedPalette + kPaletteBytes, pc::adapter.dac));
}

TEST_F(PaletteTest, LevelScalesEveryValueTruncating) {
  uint8_t palette[kPaletteBytes];
  for (int i = 0; i < kPaletteBytes; ++i) palette[i] = static_cast<uint8_t>(i % 64);
  // Level 0 comes second and blacks out the table, so the levels after it come out right only if
  // they are scaled from the palette passed in, not from what the DAC holds.
  for (int level : {63, 0, 32, 1, 17}) {
    WritePaletteLevel(static_cast<uint8_t>(level), palette);
    for (int i = 0; i < kPaletteBytes; ++i) {
      ASSERT_EQ(pc::adapter.dac[i], palette[i] * level / 63) << "level " << level << " byte " << i;
    }
  }
  // 42 * 32 / 63 is 21.33 and is cut to 21. At level 1 a value of 63 still gives 1, while 62 would
  // give 0.
  palette[0] = 42;
  WritePaletteLevel(32, palette);
  EXPECT_EQ(pc::adapter.dac[0], 21);
  palette[0] = 63;
  WritePaletteLevel(32, palette);
  EXPECT_EQ(pc::adapter.dac[0], 32);
  WritePaletteLevel(1, palette);
  EXPECT_EQ(pc::adapter.dac[0], 1);
}

TEST_F(PaletteTest, WaitRetraceReturnsAtTheStartOfTheNextRetrace) {
  for (int64_t start : {int64_t{10}, int64_t{5000}, pc::FrameStartUs(3) + 1}) {
    pc::Advance(start);
    int64_t frame = pc::clock.frame;
    WaitRetrace();
    EXPECT_TRUE(pc::InRetrace());
    EXPECT_EQ(pc::clock.frame, frame + 1) << "called during a retrace it waits for the next";
    // A poll can read the status just before the retrace begins and miss it, and the next poll
    // then sees it. That is why up to two port accesses may pass after the start of the frame.
    EXPECT_LE(pc::clock.nowUs - pc::FrameStartUs(pc::clock.frame), 2 * pc::kPortAccessUs);
  }
}

TEST_F(PaletteTest, FadesTakeOneFramePerLevel) {
  // The colours must be saved before FadeOut, which leaves the DAC all zero. FadeIn can end on
  // exactly these values because level 63 scales by 63 / 63.
  ReadPalette(savedPalette);
  int64_t frame = pc::clock.frame;
  FadeOut();
  // The levels 63 down to 0 are 64 steps, with one retrace for each.
  EXPECT_EQ(pc::clock.frame - frame, 64);
  EXPECT_TRUE(std::all_of(pc::adapter.dac, pc::adapter.dac + kPaletteBytes,
                          [](uint8_t v) { return v == 0; }));
  FadeIn();
  EXPECT_TRUE(std::equal(savedPalette, savedPalette + kPaletteBytes, pc::adapter.dac));
}

TEST_F(PaletteTest, SetDacEntryWritesOneEntryAndResetsThePelMask) {
  pc::PortWrite(pc::kPortPelMask, 0x0F);
  SetDacEntry(5, 63, 63, 0);
  EXPECT_EQ(pc::adapter.pelMask, 0xFF);
  // Entry 5 occupies bytes 15 to 17. Byte 18 is the red of entry 6 and would show a write that ran
  // on too far.
  EXPECT_EQ(pc::adapter.dac[15], 63);
  EXPECT_EQ(pc::adapter.dac[16], 63);
  EXPECT_EQ(pc::adapter.dac[17], 0);
  EXPECT_EQ(pc::adapter.dac[18], 0x2A) << "entry 6 untouched";
}

TEST_F(PaletteTest, BlinkTurnsEntryFiveYellowThenBlue) {
  blinkCounter = 0;
  auto entry5 = [] {
    return std::array<int, 3>{pc::adapter.dac[15], pc::adapter.dac[16], pc::adapter.dac[17]};
  };
  // This loop makes 4999 calls, so the single call after the check is pass 5000. The second loop
  // likewise stops at 9999, and pass 10000 brings blue and sets the counter back to 0.
  for (int pass = 1; pass < 5000; ++pass) BlinkTick();
  EXPECT_EQ(entry5(), (std::array<int, 3>{0x2A, 0, 0x2A})) << "magenta until pass 5000";
  BlinkTick();
  EXPECT_EQ(entry5(), (std::array<int, 3>{63, 63, 0}));
  for (int pass = 5001; pass < 10000; ++pass) BlinkTick();
  EXPECT_EQ(entry5(), (std::array<int, 3>{63, 63, 0}));
  BlinkTick();
  EXPECT_EQ(blinkCounter, 0);
  EXPECT_EQ(entry5(), (std::array<int, 3>{0, 0, 63}));
}

TEST_F(PaletteTest, ScreenFontLoadKeepsTwentyFiveRowsOfSixteenLines) {
  LoadScreenFont();
  EXPECT_TRUE(pc::adapter.fontLoaded);
  EXPECT_EQ(pc::adapter.characterHeight, 16);
  // 256 glyphs of 16 bytes each make the 4096 bytes compared.
  EXPECT_TRUE(std::equal(ScreenFont, ScreenFont + 4096, pc::adapter.font));
  EXPECT_EQ(pc::adapter.meanings[0xAC], U'©');
  ScreenOff();
  EXPECT_FALSE(pc::adapter.refreshOn);
  ScreenOn();
  EXPECT_TRUE(pc::adapter.refreshOn);
  HideCursor();
  // Rows count from 0 here, so row 25 is one below the last visible row.
  EXPECT_EQ(pc::adapter.cursorRow, 25);
  EXPECT_EQ(pc::adapter.cursorColumn, 0);
  EXPECT_FALSE(pc::CursorOnScreen());
  pc::VideoSetMode(3);
  EXPECT_FALSE(pc::adapter.fontLoaded) << "a mode set brings the built-in font back";
}

}  // namespace
