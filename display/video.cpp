/*
 * Sets up and controls the display through the video BIOS; LoadScreenFont sets the mode before
 * loading the glyphs, because a mode set brings back the built-in font.
 */
#include "display/video.h"

#include "console/text_console.h"
#include "display/screen_font.h"
#include "pc/video_bios.h"

namespace display {

namespace {

constexpr int kGlyphCount = 256;
constexpr int kGlyphHeight = 16;
constexpr uint8_t kFontBlock = 0;
constexpr uint8_t kRefreshOn = 0, kRefreshOff = 1;
constexpr uint8_t kParkRow = console::kScreenRows;  // 0-based: one row below the last

}  // namespace

void LoadScreenFont() {
  pc::VideoSelectPage(pc::kPage0);
  pc::VideoSetMode(console::kTextMode80x25);
  pc::VideoLoadUserFont(ScreenFont, kGlyphCount, 0, kGlyphHeight, kFontBlock, kScreenFontMeanings.data());
}

void ScreenOff() {
  pc::VideoRefreshControl(kRefreshOff);
}

void ScreenOn() {
  pc::VideoRefreshControl(kRefreshOn);
}

void HideCursor() {
  // Console output starts from this same cursor, so place it again before writing text.
  pc::VideoSetCursorPosition(pc::kPage0, kParkRow, 0);
}

}  // namespace display
