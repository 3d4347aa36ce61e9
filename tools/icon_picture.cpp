#include "tools/icon_picture.h"

#include "display/screen_font.h"
#include "pc/adapter.h"
#include "pc/power.h"

namespace tools {

namespace {

constexpr int kSize = kIconSize;
constexpr int kGlyphWidth = 8, kGlyphRows = 16, kScale = 2;
constexpr int kBlue = 1, kGreen = 2, kYellow = 14, kWhite = 15;  // text colours

std::vector<IconBox> boxes;

void Fill(int left, int top, int right, int bottom, int colour) {
  boxes.push_back({left, top, right, bottom, pc::adapter.colours[colour]});
}

// A frame one pixel wide around the box, as the frame's ═ and ║ glyphs draw
// their two lines.
void Outline(int left, int top, int right, int bottom, int colour) {
  Fill(left, top, right, top + 1, colour);
  Fill(left, bottom - 1, right, bottom, colour);
  Fill(left, top, left + 1, bottom, colour);
  Fill(right - 1, top, right, bottom, colour);
}

// The glyph's rows at kScale, each run of set bits one box.
void Glyph(uint8_t code, int left, int top, int colour) {
  for (int row = 0; row < kGlyphRows; ++row) {
    const uint8_t bits = display::ScreenFont[code * kGlyphRows + row];
    for (int column = 0; column < kGlyphWidth;) {
      if ((bits & (0x80 >> column)) == 0) {
        ++column;
        continue;
      }
      const int first = column;
      while (column < kGlyphWidth && (bits & (0x80 >> column)) != 0) ++column;
      const int y = top + row * kScale;
      Fill(left + first * kScale, y, left + column * kScale, y + kScale, colour);
    }
  }
}

}  // namespace

std::vector<IconBox> IconBoxes() {
  boxes.clear();
  pc::PowerOn({});  // the mode 3 colours the program starts from
  Fill(0, 0, kSize, kSize, kBlue);
  Fill(4, 4, kSize - 4, kSize - 4, kGreen);
  Outline(5, 5, kSize - 5, kSize - 5, kWhite);
  Outline(7, 7, kSize - 7, kSize - 7, kWhite);
  const char* name = "VYX";
  const int width = 3 * kGlyphWidth * kScale;
  for (int i = 0; i < 3; ++i) {
    Glyph(static_cast<uint8_t>(name[i]), (kSize - width) / 2 + i * kGlyphWidth * kScale,
          (kSize - kGlyphRows * kScale) / 2 - 2, kYellow);
  }
  return boxes;
}

std::vector<uint8_t> IconPicture() {
  std::vector<uint8_t> pixels(kSize * kSize * 3, 0);
  for (const IconBox& box : IconBoxes()) {
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        uint8_t* p = &pixels[(y * kSize + x) * 3];
        p[0] = static_cast<uint8_t>(box.rgb >> 16), p[1] = static_cast<uint8_t>(box.rgb >> 8);
        p[2] = static_cast<uint8_t>(box.rgb);
      }
    }
  }
  return pixels;
}

}  // namespace tools
