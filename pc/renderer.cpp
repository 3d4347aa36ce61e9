#include "pc/renderer.h"

#include <algorithm>
#include <cstring>

#include "pc/adapter.h"
#include "pc/machine_time.h"
#include "pc/screen_changes.h"

namespace pc {

namespace {

constexpr uint8_t kScanLineBits = 0x1F;  // CRTC cursor start and end, bits 0-4

// How one attribute byte draws: every 4-pixel piece of a glyph row as the
// 12 bytes it becomes (leftmost pixel in bit 3 of the piece), and the single
// background and foreground pixel for the 9th column.
struct AttributeLook {
  uint8_t quad[16][12];
  uint8_t pixel[2][3];  // background, foreground
};

// The looks are built again when the colours or the blink phase change, the
// row bits when the font or line-graphics enable change.
struct Tables {
  AttributeLook look[256];
  // Each glyph row as 9 pixels: the 8 glyph bits in bits 8-1, the 9th column
  // in bit 0. A set bit is foreground.
  uint16_t rowBits[256][kGlyphRows];
  ScreenSeen seen;  // the adapter state the tables were built for
};

Tables tables;

void PutColour(uint8_t* out, uint32_t rgb) {
  out[0] = static_cast<uint8_t>(rgb >> 16);
  out[1] = static_cast<uint8_t>(rgb >> 8);
  out[2] = static_cast<uint8_t>(rgb);
}

void BuildLooks(bool blinkEnabled, bool blinkOn) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    const AttributeColourPair colours =
        AttributeColours(static_cast<uint8_t>(attribute), blinkEnabled, blinkOn);
    AttributeLook& look = tables.look[attribute];
    PutColour(look.pixel[0], adapter.colours[colours.background]);
    PutColour(look.pixel[1], adapter.colours[colours.foreground]);
    for (int quad = 0; quad < 16; ++quad) {
      for (int x = 0; x < 4; ++x) {
        std::memcpy(&look.quad[quad][x * 3], look.pixel[(quad >> (3 - x)) & 1], 3);
      }
    }
  }
}

// The 9th column repeats the 8th for the box-drawing codes C0h-DFh when line
// graphics are enabled, so their horizontal lines join; elsewhere it is
// background.
void BuildRowBits(bool lineGraphics) {
  for (int code = 0; code < 256; ++code) {
    const bool copies = lineGraphics && code >= 0xC0 && code <= 0xDF;
    for (int line = 0; line < kGlyphRows; ++line) {
      const unsigned bits = adapter.font[code * kGlyphRows + line];
      tables.rowBits[code][line] = static_cast<uint16_t>(bits << 1 | (copies ? bits & 1 : 0));
    }
  }
}

// The cursor covers the whole cell width on its scan lines, in the cell's
// foreground colour; a start line past the end line shows no cursor.
// `rgb` holds scan lines [first, end) of the frame.
void DrawCursor(uint8_t* rgb, int first, int end) {
  if (!CursorShown() || !CursorPhaseOn(clock.frame)) return;
  const int start = adapter.cursorStart & kScanLineBits;
  const int last = std::min(adapter.cursorEnd & kScanLineBits, kGlyphRows - 1);
  const Cell cell = adapter.text[adapter.cursorRow][adapter.cursorColumn];
  uint8_t colour[3];
  PutColour(colour, adapter.colours[cell.attribute & 0x0F]);
  for (int line = start; line <= last; ++line) {
    const int y = adapter.cursorRow * kGlyphRows + line;
    if (y < first || y >= end) continue;
    uint8_t* out = rgb + ((y - first) * kFrameWidth + adapter.cursorColumn * kCellWidth) * 3;
    for (int x = 0; x < kCellWidth; ++x) std::memcpy(out + x * 3, colour, 3);
  }
}

}  // namespace

void ResetRenderer() {
  tables.seen = ScreenSeen{};
}

void RenderFrame(uint8_t* rgb) {
  RenderFrameLines(rgb, 0, kFrameHeight);
}

void RenderFrameLines(uint8_t* rgb, int first, int end) {
  if (!adapter.refreshOn) {
    std::memset(rgb, 0, static_cast<size_t>(end - first) * kFrameWidth * 3);
    return;
  }
  const ScreenChanges changes = TakeScreenChanges(tables.seen);
  if (changes.whole || changes.colours || changes.blinkPhase) {
    BuildLooks((adapter.modeControl & kBlinkEnable) != 0, AttributeBlinkPhaseOn(clock.frame));
  }
  if (changes.whole || changes.font) BuildRowBits((adapter.modeControl & kLineGraphicsEnable) != 0);

  uint8_t* out = rgb;
  for (int y = first; y < end; ++y) {
    const Cell* cells = adapter.text[y / kGlyphRows];
    const int line = y % kGlyphRows;
    for (int column = 0; column < kColumns; ++column) {
      const AttributeLook& look = tables.look[cells[column].attribute];
      const unsigned bits = tables.rowBits[cells[column].character][line];
      std::memcpy(out, look.quad[bits >> 5], 12);
      std::memcpy(out + 12, look.quad[(bits >> 1) & 0x0F], 12);
      std::memcpy(out + 24, look.pixel[bits & 1], 3);
      out += kCellWidth * 3;
    }
  }
  DrawCursor(rgb, first, end);
}

}  // namespace pc
