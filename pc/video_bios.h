// The video BIOS services (interrupt 10h) that the program calls, each
// costing kBiosCallUs. Only page 0 and mode 3 exist on this PC; other
// values are accepted and ignored, as no result is ever examined.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr uint8_t kPage0 = 0;  // the one display page

// AH=05h: select the active display page.
void VideoSelectPage(uint8_t page);

// AH=00h: set video mode. Mode 3 blanks the screen, loads the built-in font
// and the default palette, homes the cursor and switches refresh on.
void VideoSetMode(uint8_t mode);

// AX=1110h: load a user font into block 0 with recalculation of the
// character height. `meanings` is the character each glyph depicts, kept
// beside the glyphs as a console font carries its Unicode table.
void VideoLoadUserFont(const uint8_t* glyphs, int count, int firstCode, int bytesPerGlyph,
                       uint8_t block, const char32_t* meanings);

// AH=12h BL=36h: video refresh control; AL=0 on, AL=1 off.
void VideoRefreshControl(uint8_t al);

// AH=02h and AH=03h: set and get the cursor position of a page.
void VideoSetCursorPosition(uint8_t page, uint8_t row, uint8_t column);
void VideoGetCursorPosition(uint8_t page, uint8_t& row, uint8_t& column);

// AH=08h: the character and attribute under the cursor.
void VideoReadCharacterAttribute(uint8_t page, uint8_t& character, uint8_t& attribute);

}  // namespace pc
