/*
 * Carries out the video services on the shared adapter state. Each service first charges its
 * machine time, even when its arguments are then ignored.
 */
#include "pc/video_bios.h"

#include <algorithm>
#include <cstring>

#include "pc/adapter.h"
#include "pc/machine_time.h"

namespace pc {

void VideoSelectPage(uint8_t /*page*/) {
  Advance(kBiosCallUs);
}

void VideoSetMode(uint8_t mode) {
  Advance(kBiosCallUs);
  // Bit 7 is masked off, so 83h resets the adapter just as 03h does.
  if ((mode & 0x7F) != 3) return;
  ResetAdapter();
  adapter.writes += kRows * kColumns;  // the BIOS clears text memory
}

void VideoLoadUserFont(const uint8_t* glyphs, int count, int firstCode, int bytesPerGlyph,
                       uint8_t block, const char32_t* meanings) {
  Advance(kBiosCallUs);
  if (block != 0 || bytesPerGlyph < 1 || bytesPerGlyph > 32) return;
  // Stops after code 255: with firstCode 250 and count 10, only 6 glyphs are loaded.
  for (int i = 0; i < count && firstCode + i < 256; ++i) {
    uint8_t* glyph = &adapter.font[(firstCode + i) * kGlyphRows];
    // Clearing first leaves blank rows below a glyph shorter than kGlyphRows; a taller one is cut
    // off there by the copy.
    std::memset(glyph, 0, kGlyphRows);
    std::memcpy(glyph, glyphs + i * bytesPerGlyph, std::min(bytesPerGlyph, kGlyphRows));
    if (meanings != nullptr) adapter.meanings[firstCode + i] = meanings[i];
  }
  // Recalculation: the character height follows the glyph height, and the
  // row count the 400 scan lines of mode 3 (25 rows at 16 lines).
  adapter.characterHeight = static_cast<uint8_t>(bytesPerGlyph);
  adapter.cursorStart = static_cast<uint8_t>(bytesPerGlyph - 3);
  adapter.cursorEnd = static_cast<uint8_t>(bytesPerGlyph - 2);
  adapter.fontLoaded = true;
  // TakeScreenChanges sees new glyphs only through this counter.
  ++adapter.fontVersion;
}

void VideoRefreshControl(uint8_t al) {
  Advance(kBiosCallUs);
  if (al <= 1) adapter.refreshOn = al == 0;
}

void VideoSetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  Advance(kBiosCallUs);
  if (page != 0) return;
  adapter.cursorRow = row;
  adapter.cursorColumn = column;
}

void VideoGetCursorPosition(uint8_t /*page*/, uint8_t& row, uint8_t& column) {
  Advance(kBiosCallUs);
  row = static_cast<uint8_t>(adapter.cursorRow);
  column = static_cast<uint8_t>(adapter.cursorColumn);
}

void VideoReadCharacterAttribute(uint8_t /*page*/, uint8_t& character, uint8_t& attribute) {
  Advance(kBiosCallUs);
  if (!CursorOnScreen()) {
    // Off the screen there is no cell to read, so the answer is a space with attribute 07h.
    character = 0x20, attribute = 0x07;
    return;
  }
  Cell cell = ReadCell(adapter.cursorRow, adapter.cursorColumn);
  character = cell.character;
  attribute = cell.attribute;
}

}  // namespace pc
