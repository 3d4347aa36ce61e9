// The frame a VGA monitor shows of mode 3: glyph pixels and the 9th column,
// colours through palette register and DAC, the blank picture with refresh
// off, the cursor and the blink attribute by frame count; a sheet of the
// whole screen font against its reference image; PNG frames of headless runs.
#include "pc/renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "display/screen_font.h"
#include "hosts/headless/png_file.h"
#include "pc/adapter.h"
#include "pc/code_page.h"
#include "pc/machine_time.h"
#include "pc/power.h"
#include "pc/video_bios.h"
#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "support/png_image.h"

namespace {

using pc::kFrameHeight;
using pc::kFrameWidth;

// Mode 3 colours as a host shows them: 6-bit 2Ah, 15h and 3Fh widened.
constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kRed = 0xAA0000, kBrown = 0xAA5500,
                   kLightGrey = 0xAAAAAA, kDarkGrey = 0x555555, kLightBlue = 0x5555FF,
                   kLightRed = 0xFF5555, kYellow = 0xFFFF55, kWhite = 0xFFFFFF, kMagenta = 0xAA00AA;

// Holds one rendered picture, three bytes to a pixel in the order red, green, blue, row after row
// with no padding. It is a copy, so a test can keep one from before a change to the PC and compare
// it with one from after.
struct Frame {
  std::vector<uint8_t> rgb = std::vector<uint8_t>(pc::kFrameBytes);

  // Packs the three bytes as 0xRRGGBB so that they compare directly with the colour constants
  // above.
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * kFrameWidth + x) * 3];
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
  // Pixel (x, y) of the cell at `row`, `column`.
  uint32_t InCell(int row, int column, int x, int y) const {
    // A cell is 9 pixels wide and 16 high: pixel (3, 5) of the cell at row 4, column 21 is pixel
    // (192, 69) of the frame.
    return At(column * pc::kCellWidth + x, row * pc::kGlyphRows + y);
  }
};

Frame Render() {
  Frame frame;
  pc::RenderFrame(frame.rgb.data());
  return frame;
}

// Loads the font through the video BIOS together with its table of meanings. Tests that power on
// again inside a loop have to call this after PowerOn, since they begin each case on a new PC.
void LoadScreenFont() {
  pc::VideoLoadUserFont(display::ScreenFont, 256, 0, 16, 0, display::kScreenFontMeanings.data());
}

void Fill(uint8_t character, uint8_t attribute) {
  for (int row = 0; row < pc::kRows; ++row) {
    for (int column = 0; column < pc::kColumns; ++column) {
      pc::WriteCell(row, column, character, attribute);
    }
  }
}

// One index write is enough for three values, because the data port steps from red to green to
// blue by itself. The values are 6-bit, 0 to 0x3F.
void WriteDac(int entry, uint8_t r, uint8_t g, uint8_t b) {
  pc::PortWrite(pc::kPortDacWriteIndex, static_cast<uint8_t>(entry));
  for (uint8_t v : {r, g, b}) pc::PortWrite(pc::kPortDacData, v);
}

// A fresh PC with the cursor parked below the screen, so that it draws
// nothing unless a test puts it back.
struct RendererTest : ::testing::Test {
  void SetUp() override {
    pc::PowerOn({});
    pc::VideoSetCursorPosition(0, 25, 0);
    // Frame 0 is in the on phase of both the cursor and the blink attribute, so neither hides
    // anything unless a test moves the clock.
    pc::clock.frame = 0;
  }
};

TEST_F(RendererTest, TextureRowsAreDrawnLeftmostBitFirstWithABackgroundGap) {
  // The expected rows are written out here rather than read from ScreenFont, so a change to that
  // glyph in the font makes the test fail.
  constexpr uint8_t kTexture[16] = {0xA5, 0x6E, 0x12, 0x8D, 0x0C, 0xA8, 0x66, 0x69,
                                    0xB8, 0x15, 0x22, 0x24, 0xA9, 0x34, 0x64, 0xD2};
  LoadScreenFont();
  for (int column = 0; column < pc::kColumns; ++column) pc::WriteCell(3, column, 0xB0, 0x1E);
  const Frame frame = Render();
  for (int column = 0; column < pc::kColumns; ++column) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 9; ++x) {
        // Bit 7 is the leftmost pixel: 0xA5 is 10100101 and lights pixels 0, 2, 5 and 7. Pixel 8
        // has no bit in the font and is background for this code. Attribute 0x1E is yellow on
        // blue.
        const bool set = x < 8 && ((kTexture[y] << x) & 0x80) != 0;
        ASSERT_EQ(frame.InCell(3, column, x, y), set ? kYellow : kBlue)
            << "cell " << column << " line " << y << " pixel " << x;
      }
    }
  }
}

TEST_F(RendererTest, EveryGlyphPixelIsForegroundWhereItsFontBitIsSet) {
  struct Case {
    const char* font;
    bool screenFont;
  };
  for (Case c : {Case{"builtin", false}, Case{"screen", true}}) {
    // Powering on again drops what SetUp did, so the cursor has to be parked again or it would
    // cover glyph pixels.
    pc::PowerOn({});
    pc::VideoSetCursorPosition(0, 25, 0);
    if (c.screenFont) LoadScreenFont();
    // Bit 3 of mode control makes attribute bit 7 mean blink. With it cleared, that bit belongs to
    // the background, which then has 16 colours, as the shift by 4 below expects.
    pc::adapter.modeControl &= ~0x08;  // all 256 attributes as plain colours
    for (int row = 0; row < pc::kRows; ++row) {
      for (int column = 0; column < pc::kColumns; ++column) {
        const int n = row * pc::kColumns + column;
        // The character runs through all 256 codes at least seven times in the 2000 cells. Without
        // the row, n * 7 would give a glyph the same attribute at each repeat; with it, glyph 0
        // has attribute 0 at n = 0 and 3 at n = 256, in row 3.
        pc::WriteCell(row, column, static_cast<uint8_t>(n), static_cast<uint8_t>(n * 7 + row));
      }
    }
    const Frame frame = Render();
    int mismatches = 0;
    for (int row = 0; row < pc::kRows; ++row) {
      for (int column = 0; column < pc::kColumns; ++column) {
        const pc::Cell cell = pc::ReadCell(row, column);
        const uint32_t fg = pc::adapter.colours[cell.attribute & 0x0F];
        const uint32_t bg = pc::adapter.colours[cell.attribute >> 4];
        for (int y = 0; y < 16; ++y) {
          const int bits = pc::adapter.font[cell.character * 16 + y];
          // Only the eight pixels that have a font bit are compared; the ninth follows its own
          // rule, tested below.
          for (int x = 0; x < 8; ++x) {
            const uint32_t want = ((bits << x) & 0x80) != 0 ? fg : bg;
            // The increment runs only for a pixel that differs, so the total is exact while no
            // more than five failures are printed per font.
            if (frame.InCell(row, column, x, y) != want && ++mismatches <= 5) {
              ADD_FAILURE() << c.font << " font, cell " << row << "," << column << " line " << y
                            << " pixel " << x;
            }
          }
        }
      }
    }
    EXPECT_EQ(mismatches, 0) << c.font;
  }
}

TEST_F(RendererTest, NinthColumnCopiesTheEighthOnlyForLineGraphicsCodes) {
  struct Case {
    uint8_t code;
    bool lineGraphics;
    bool copies;
  };
  // Codes 0xC0 and 0xDF are the two ends of the range whose ninth column is copied. 0xB0 to 0xB2,
  // 0xFE and 0x5F lie outside it, and the last two cases show that a code inside it is not copied
  // once the mode bit is off.
  const Case cases[] = {
      {0xCD, true, true},  {0xC0, true, true},  {0xC4, true, true},   {0xDB, true, true},
      {0xDF, true, true},  {0xB0, true, false}, {0xB2, true, false},  {0xB1, true, false},
      {0xFE, true, false}, {0x5F, true, false}, {0xCD, false, false}, {0xDB, false, false},
  };
  for (const Case& c : cases) {
    pc::PowerOn({});
    pc::VideoSetCursorPosition(0, 25, 0);
    LoadScreenFont();
    // Bit 2 of mode control turns the copying on. Without it the ninth column is background for
    // the range too.
    if (!c.lineGraphics) pc::adapter.modeControl &= ~0x04;
    for (int column = 0; column < pc::kColumns; ++column) pc::WriteCell(7, column, c.code, 0x1F);
    const Frame frame = Render();
    // Guards against an empty proof: if the eighth column were background on each line, a copied
    // and an uncopied ninth column would look alike.
    bool eighthSet = false;
    for (int column = 0; column < pc::kColumns; ++column) {
      for (int y = 0; y < 16; ++y) {
        const uint32_t eighth = frame.InCell(7, column, 7, y);
        eighthSet = eighthSet || eighth == kWhite;
        ASSERT_EQ(frame.InCell(7, column, 8, y), c.copies ? eighth : kBlue)
            << std::hex << int{c.code} << " line graphics " << c.lineGraphics << " cell "
            << std::dec << column << " line " << y;
      }
    }
    EXPECT_TRUE(eighthSet) << std::hex << int{c.code} << ": its 8th column shows nothing";
  }
}

TEST_F(RendererTest, DoubleLinesRunUnbrokenAcrossARowOfCells) {
  LoadScreenFont();
  for (int column = 0; column < pc::kColumns; ++column) pc::WriteCell(10, column, 0xCD, 0x1F);
  const Frame frame = Render();
  std::vector<int> unbroken;
  for (int y = 0; y < 16; ++y) {
    int lit = 0;
    for (int x = 0; x < kFrameWidth; ++x) lit += frame.At(x, 10 * 16 + y) == kWhite;
    EXPECT_TRUE(lit == 0 || lit == kFrameWidth) << "line " << y << ": " << lit << " pixels lit";
    if (lit == kFrameWidth) unbroken.push_back(y);
  }
  // Has to stop the test when it fails, since the next line reads both elements.
  ASSERT_EQ(unbroken.size(), 2u) << "two lines";
  EXPECT_GT(unbroken[1] - unbroken[0], 1) << "with a gap between them";
}

TEST_F(RendererTest, ColoursGoThroughPaletteRegisterAndDac) {
  struct Case {
    int colour;
    int dacEntry;
    uint32_t rgb;
  };
  // The attribute colour selects a palette register, and that register names the DAC entry. The
  // two numbers differ for colour 6, which uses entry 20, and for the bright colours here: 8 uses
  // 56 and 15 uses 63.
  const Case cases[] = {{0, 0, kBlack},      {1, 1, kBlue},      {5, 5, kMagenta},
                        {6, 20, kBrown},     {7, 7, kLightGrey}, {8, 56, kDarkGrey},
                        {9, 57, kLightBlue}, {14, 62, kYellow},  {15, 63, kWhite}};
  for (const Case& c : cases) {
    pc::PowerOn({});
    pc::VideoSetCursorPosition(0, 25, 0);
    // Full blocks, which the 9th column widens to the whole cell: colour
    // `column % 16` everywhere, no background seen.
    for (int row = 0; row < pc::kRows; ++row) {
      for (int column = 0; column < pc::kColumns; ++column) {
        pc::WriteCell(row, column, 0xDB, static_cast<uint8_t>(column % 16));
      }
    }
    const Frame before = Render();
    // Adding 16 looks at the second of the five repeats of the colours across the row.
    EXPECT_EQ(before.InCell(4, c.colour + 16, 3, 5), c.rgb) << "colour " << c.colour;
    // Three different values, so swapped components would show. Widened to 8 bits by repeating the
    // top two bits at the bottom, 0x15 becomes 0x55, 0x3F becomes 0xFF and 0x2A becomes 0xAA,
    // which makes 0x55FFAA.
    WriteDac(c.dacEntry, 0x15, 0x3F, 0x2A);
    const Frame after = Render();
    for (int row = 0; row < pc::kRows; ++row) {
      for (int column = 0; column < pc::kColumns; ++column) {
        // Colour 0 is also the background of each cell, so its DAC change would reach the other
        // columns if any background were visible. The full blocks keep it to the columns of that
        // colour.
        const bool ofColour = column % 16 == c.colour;
        for (int y = 0; y < 16; ++y) {
          for (int x = 0; x < 9; ++x) {
            ASSERT_EQ(after.InCell(row, column, x, y),
                      ofColour ? 0x55FFAAu : before.InCell(row, column, x, y))
                << "colour " << c.colour << " DAC " << c.dacEntry << " cell " << row << ","
                << column;
          }
        }
      }
    }
  }
}

TEST_F(RendererTest, RefreshOffShowsBlackAndRefreshOnShowsTheScreenAgain) {
  Fill(0xDB, 0x4F);
  pc::VideoSetCursorPosition(0, 12, 40);
  const Frame on = Render();
  // The argument works the opposite way from what the name suggests: 1 turns the picture off and 0
  // turns it on.
  pc::VideoRefreshControl(1);
  const Frame off = Render();
  for (size_t i = 0; i < off.rgb.size(); ++i) ASSERT_EQ(off.rgb[i], 0) << "byte " << i;
  pc::VideoRefreshControl(0);
  // Equality with the first frame shows that switching refresh off hid the screen without erasing
  // its cells or colours.
  EXPECT_EQ(Render().rgb, on.rgb);
}

TEST_F(RendererTest, CursorShowsInScanLines13And14AndBlinksEvery16Frames) {
  struct Case {
    int row, column;
    int64_t frame;
    bool drawn;
  };
  // The cursor is drawn while frame / 16 is even: 15 / 16 is 0 and drawn, 16 / 16 is 1 and not,
  // 1008 / 16 is 63 and not, 1024 / 16 is 64 and drawn. Row 25 is below the screen and shows
  // nothing in either phase.
  const Case cases[] = {{5, 10, 0, true},    {5, 10, 15, true}, {5, 10, 16, false},
                        {5, 10, 31, false},  {5, 10, 32, true}, {5, 10, 1008, false},
                        {5, 10, 1024, true}, {0, 0, 0, true},   {24, 79, 16, false},
                        {24, 79, 64, true},  {25, 0, 0, false}, {25, 0, 32, false}};
  for (bool screenFont : {false, true}) {
    for (const Case& c : cases) {
      pc::PowerOn({});
      if (screenFont) LoadScreenFont();
      Fill(0x20, 0x1E);
      // The cursor's cell gets a light red foreground while the others have yellow, which shows
      // that the cursor takes its colour from the cell it stands on. Row 25 has no cell to write,
      // hence the check.
      if (c.row < pc::kRows) pc::WriteCell(c.row, c.column, 0x20, 0x1C);
      pc::VideoSetCursorPosition(0, static_cast<uint8_t>(c.row), static_cast<uint8_t>(c.column));
      // Set after the power-on and the drawing, so that the frame rendered is the one of the case
      // whatever the clock did before.
      pc::clock.frame = c.frame;
      const Frame frame = Render();
      int lit = 0;
      for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
          const bool cursor =
              c.drawn && y / 16 == c.row && x / 9 == c.column && (y % 16 == 13 || y % 16 == 14);
          lit += cursor;
          ASSERT_EQ(frame.At(x, y), cursor ? kLightRed : kBlue)
              << "cursor " << c.row << "," << c.column << " frame " << c.frame << " pixel " << x
              << "," << y << (screenFont ? " screen font" : "");
        }
      }
      // Two scan lines of 9 pixels make 18, so the cursor covers the ninth column as well.
      EXPECT_EQ(lit, c.drawn ? 18 : 0);
    }
  }
}

TEST_F(RendererTest, BlinkAttributeHidesTheForegroundEvery32Frames) {
  struct Case {
    bool blinkEnabled;
    int64_t frame;
    uint8_t attribute;
    uint32_t foreground, background;
  };
  // 0xCE: blink bit, background 4 (bits 4-6) or 12 (bits 4-7), yellow.
  const Case cases[] = {
      {true, 0, 0xCE, kYellow, kRed},       {true, 31, 0xCE, kYellow, kRed},
      {true, 32, 0xCE, kRed, kRed},         {true, 63, 0xCE, kRed, kRed},
      {true, 64, 0xCE, kYellow, kRed},      {true, 32, 0x4E, kYellow, kRed},
      {false, 0, 0xCE, kYellow, kLightRed}, {false, 32, 0xCE, kYellow, kLightRed},
  };
  // One PC for all cases: only mode control, cells and frame change.
  for (const Case& c : cases) {
    // Bit 3 is set or cleared for each case because the adapter is not powered on again between
    // them, and a cleared bit would otherwise carry over.
    pc::adapter.modeControl =
        c.blinkEnabled ? pc::adapter.modeControl | 0x08 : pc::adapter.modeControl & ~0x08;
    Fill(0xDC, c.attribute);  // lower half block: background above, foreground below
    pc::clock.frame = c.frame;
    const Frame frame = Render();
    for (int row = 0; row < pc::kRows; row += 8) {
      for (int column = 0; column < pc::kColumns; column += 13) {
        EXPECT_EQ(frame.InCell(row, column, 4, 2), c.background)
            << "blink " << c.blinkEnabled << " frame " << c.frame << " attribute " << std::hex
            << int{c.attribute};
        EXPECT_EQ(frame.InCell(row, column, 4, 12), c.foreground)
            << "blink " << c.blinkEnabled << " frame " << c.frame << " attribute " << std::hex
            << int{c.attribute};
      }
    }
  }
}

// A screen of all 256 glyphs of the screen font, each twice side by side so
// that joins and gaps show, over rows of different colours; beside it a
// double frame filled with the background texture, the 16 colours, a Czech
// sentence with the cursor after it and a blinking word in its on phase.
void WriteFontSheet() {
  LoadScreenFont();
  Fill(0x20, 0x07);
  // Writes bytes as they are, one to a cell, and does not wrap, so each caller has to keep its
  // text within the 80 columns.
  auto text = [](int row, int column, std::string_view bytes, uint8_t attribute) {
    for (char ch : bytes) pc::WriteCell(row, column++, static_cast<uint8_t>(ch), attribute);
  };
  const char* hex = "0123456789ABCDEF";
  const uint8_t rowColours[] = {0x07, 0x1F, 0x2E, 0x4F, 0x70, 0x5E, 0x3F, 0x0A};
  for (int i = 0; i < 16; ++i) {
    pc::WriteCell(1, 5 + 3 * i, static_cast<uint8_t>(hex[i]), 0x0E);
    text(2 + i, 1, std::string{hex[i], '0', 'h'}, 0x0E);
  }
  for (int code = 0; code < 256; ++code) {
    // The high digit of the code picks the row and the low digit the column, three cells apart:
    // code 0xA7 goes to row 12, column 26. The space before the pair separates it from its
    // neighbour on the left.
    const int row = 2 + code / 16, column = 5 + 3 * (code % 16);
    const uint8_t attribute = rowColours[(code / 16) % 8];
    pc::WriteCell(row, column - 1, 0x20, attribute);
    pc::WriteCell(row, column, static_cast<uint8_t>(code), attribute);
    pc::WriteCell(row, column + 1, static_cast<uint8_t>(code), attribute);
  }
  constexpr int kLeft = 55, kRight = 78, kTop = 2, kBottom = 9;
  for (int row = kTop; row <= kBottom; ++row) {
    for (int column = kLeft; column <= kRight; ++column) {
      const bool top = row == kTop, bottom = row == kBottom;
      const bool left = column == kLeft, right = column == kRight;
      // Later lines override earlier ones, so the order matters: the top left cell goes from
      // texture to 0xCD to 0xBA and ends as the corner 0xC9. Corners tested before the sides would
      // be overwritten.
      uint8_t code = 0xB0;
      if (top || bottom) code = 0xCD;
      if (left || right) code = 0xBA;
      if (top && left) code = 0xC9;
      if (top && right) code = 0xBB;
      if (bottom && left) code = 0xC8;
      if (bottom && right) code = 0xBC;
      pc::WriteCell(row, column, code, code == 0xB0 ? 0x19 : 0x1F);
    }
  }
  for (int colour = 0; colour < 16; ++colour) {
    pc::WriteCell(11, 58 + colour, 0xDB, static_cast<uint8_t>(colour));
    // Masking with 7 keeps attribute bit 7 clear, so no digit blinks. The foreground 15 - colour
    // inverts the low three bits and so differs from the background: colour 10 gives 0x25, magenta
    // on green.
    pc::WriteCell(12, 58 + colour, static_cast<uint8_t>(hex[colour]),
                  static_cast<uint8_t>((colour & 7) << 4 | (15 - colour)));
  }
  constexpr auto kCzech = pc::InKamenicky(u8"Příliš žluťoučký kůň");
  constexpr auto kCzech2 = pc::InKamenicky(u8"úpěl ďábelské ódy.");
  constexpr auto kCapitals = pc::InKamenicky(u8"ŽLUŤOUČKÝ KŮŇ ĎÁBEL");
  text(14, 56, kCzech.View(), 0x2F);
  text(15, 56, kCzech2.View(), 0x2F);
  text(16, 56, kCapitals.View(), 0x2B);
  text(18, 56, "blink", 0x8E);
  text(18, 62, "\x18\x19 PgUp PgDn Esc", 0x1B);
  // The second Czech line has 18 characters from column 56, so column 74 is the first cell after
  // it.
  pc::VideoSetCursorPosition(0, 15, 74);
}

TEST(FontSheet, MatchesTheReferenceImage) {
  pc::PowerOn({});
  WriteFontSheet();
  pc::clock.frame = 0;  // cursor and blinking word in their on phase
  Frame frame = Render();
  const std::string reference = std::string(VYX_SOURCE_DIR) + "/tests/reference/font_sheet.png";
  const char* update = std::getenv("VYX_UPDATE_REFERENCE");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(hosts::headless::WritePng(reference, frame.rgb.data(), kFrameWidth, kFrameHeight));
    GTEST_SKIP() << "wrote " << reference;
  }
  testing_support::RgbImage image;
  ASSERT_TRUE(testing_support::ReadPng(reference, image))
      << "cannot read " << reference << "; VYX_UPDATE_REFERENCE=1 writes it";
  ASSERT_EQ(image.width, kFrameWidth);
  ASSERT_EQ(image.height, kFrameHeight);
  const std::vector<uint8_t>& expected = image.rgb;
  if (expected == frame.rgb) return;
  int differing = 0, firstX = -1, firstY = -1;
  for (int i = 0; i < kFrameWidth * kFrameHeight; ++i) {
    if (std::equal(&expected[i * 3], &expected[i * 3 + 3], &frame.rgb[i * 3])) continue;
    if (differing++ == 0) firstX = i % kFrameWidth, firstY = i / kFrameWidth;
  }
  const std::string actual = std::string(VYX_TEST_OUTPUT_DIR) + "/font_sheet.actual.png";
  hosts::headless::WritePng(actual, frame.rgb.data(), kFrameWidth, kFrameHeight);
  ADD_FAILURE() << differing << " pixels differ from " << reference << ", the first at " << firstX
                << "," << firstY << " (cell " << firstY / 16 + 1 << "," << firstX / 9 + 1
                << "); this frame is in " << actual
                << "; VYX_UPDATE_REFERENCE=1 makes it the reference";
}

// The frame the PC of a dump shows: its cells, font, DAC, cursor and refresh
// at the frame its time falls in. Palette registers and mode control stay at
// the mode 3 defaults, which the viewer never changes.
Frame FrameOfDump(const nlohmann::json& dump) {
  pc::PowerOn({});
  if (dump["font"] == "loaded") LoadScreenFont();
  for (int row = 0; row < pc::kRows; ++row) {
    for (int column = 0; column < pc::kColumns; ++column) {
      pc::WriteCell(row, column, dump["chars"][row][column].get<uint8_t>(),
                    dump["attrs"][row][column].get<uint8_t>());
    }
  }
  // The index is set once, to entry 0. The data port then steps through the table by itself, so
  // the values must come in the dump's order with nothing writing the index in between.
  pc::PortWrite(pc::kPortDacWriteIndex, 0);
  for (int v : dump["dac"]) pc::PortWrite(pc::kPortDacData, static_cast<uint8_t>(v));
  // The dump counts the cursor's row and column from 1, the BIOS call from 0.
  pc::VideoSetCursorPosition(0, static_cast<uint8_t>(dump["cursor"]["row"].get<int>() - 1),
                             static_cast<uint8_t>(dump["cursor"]["col"].get<int>() - 1));
  pc::VideoRefreshControl(dump["refresh"].get<bool>() ? 0 : 1);
  // Milliseconds become microseconds with the fraction cut off. The loop below then stops at the
  // last frame that starts no later than this time, which decides the phase of cursor and blink.
  const auto us = static_cast<int64_t>(dump["time_ms"].get<double>() * 1000);
  int64_t frame = 0;
  while (pc::FrameStartUs(frame + 1) <= us) ++frame;
  pc::clock.frame = frame;
  return Render();
}

TEST(HeadlessPng, StepAndOptionWriteTheFrameOfTheirMoment) {
  using namespace testing_support;
  const std::string dir = DirWithBundledDocument();
  // The dump and png steps follow each other with no wait between them, so both describe the
  // moment at 1500 ms. The option's picture belongs to the end of the run at the limit, as does
  // run.dump.
  VyxRun run = RunVyx(dir, "wait 1500\ndump " + dir + "/mid.json\npng " + dir + "/mid.png\n",
                      {"--limit", "2500", "--png", dir + "/end.png"});
  // 124 is the status of a run ended by its time limit, so this also confirms that the run got as
  // far as the second picture.
  ASSERT_EQ(run.status, 124) << run.err;
  struct Case {
    const char* name;
    nlohmann::json dump;
  };
  const Case cases[] = {{"mid", nlohmann::json::parse(ReadBytes(dir + "/mid.json"))},
                        {"end", run.dump}};
  for (const Case& c : cases) {
    RgbImage image;
    ASSERT_TRUE(ReadPng(dir + "/" + c.name + ".png", image)) << c.name;
    EXPECT_EQ(image.width, kFrameWidth);
    EXPECT_EQ(image.height, kFrameHeight);
    // The expected picture is drawn afresh from the dump, so the two outputs of the run are
    // checked against each other.
    EXPECT_TRUE(image.rgb == FrameOfDump(c.dump).rgb)
        << c.name << ".png is not the frame of its dump";
  }
}

TEST(HeadlessPng, AFailedWriteIsReportedWithStatus1) {
  using namespace testing_support;
  struct Case {
    std::string script;
    std::vector<std::string> args;
  };
  const std::string dir = DirWithBundledDocument();
  const std::string bad = dir + "/no-such-folder/frame.png";
  // The folder does not exist, so opening the file fails. The first case fails in a script step,
  // the second in the picture written at the end of the run; both must give status 1, not the 124
  // of the limit.
  const Case cases[] = {{"wait 100\npng " + bad + "\n", {"--limit", "500"}},
                        {"", {"--limit", "500", "--png", bad}}};
  for (const Case& c : cases) {
    VyxRun run = RunVyx(dir, c.script, c.args);
    EXPECT_EQ(run.status, 1) << c.script;
    EXPECT_EQ(run.err, "vyx: cannot write " + bad + ": No such file or directory\n") << c.script;
  }
}

}  // namespace
