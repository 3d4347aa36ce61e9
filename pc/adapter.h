// The VGA adapter in colour text mode 3, as plain state.
//
// Modelled: text memory of page 0 (80x25 cells of character and attribute),
// the hardware cursor, font memory of block 0 with the glyph meanings that
// came with the font, the DAC (256 entries of 6-bit red, green, blue, read
// and write indexes that step per component, PEL mask), the attribute
// controller's 16 palette registers and mode control, the refresh
// (screen-off) flag and the vertical retrace bit of input status 1.
// Not modelled: other pages and modes, the CRTC and sequencer beyond the
// cursor and refresh, font blocks other than 0, split screen, panning.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kGlyphRows = 16;
inline constexpr int kFontBytes = 256 * kGlyphRows;

// Ports reachable by the program.
inline constexpr uint16_t kPortPelMask = 0x3C6;
inline constexpr uint16_t kPortDacReadIndex = 0x3C7;
inline constexpr uint16_t kPortDacWriteIndex = 0x3C8;
inline constexpr uint16_t kPortDacData = 0x3C9;
inline constexpr uint16_t kPortInputStatus1 = 0x3DA;
inline constexpr uint8_t kRetraceBit = 0x08;

// Attribute controller mode control (register 10h) and CRTC cursor start bits.
inline constexpr uint8_t kLineGraphicsEnable = 0x04;  // 9th column copies the 8th for C0h-DFh
inline constexpr uint8_t kBlinkEnable = 0x08;         // attribute bit 7 blinks, 3-bit background
inline constexpr uint8_t kCursorDisable = 0x20;       // cursor start bit 5: no cursor

// Attribute controller defaults of mode 3: colours 0-5 and 7 use DAC entries
// of the same number, colour 6 entry 20 (brown), colours 8-15 entries 56-63.
inline constexpr uint8_t kDefaultPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

struct Cell {
  uint8_t character;
  uint8_t attribute;  // bits 0-3 foreground, 4-6 background, 7 blink
};

struct Adapter {
  Cell text[kRows][kColumns];  // page 0 of text memory
  uint64_t writes;             // cells written into text memory since power-on
  uint64_t textVersion;        // bumped whenever `text` may have changed

  int cursorRow;            // 0-based; rows past 24 are off the screen
  int cursorColumn;         // 0-based
  uint8_t cursorStart;      // first scan line of the cursor (CRTC 0Ah)
  uint8_t cursorEnd;        // last scan line of the cursor (CRTC 0Bh)
  uint8_t characterHeight;  // scan lines per row

  uint8_t font[kFontBytes];  // font block 0: 16 rows a glyph, bit 7 leftmost
  char32_t meanings[256];    // the character each glyph depicts
  bool fontLoaded;           // false while the built-in font is in place
  uint64_t fontVersion;      // bumped whenever `font` may have changed

  uint8_t dac[256 * 3];       // red, green, blue of each entry, 6 bits each
  uint8_t dacReadIndex;       // entry the next 3C9h read comes from
  uint8_t dacReadComponent;   // 0 red, 1 green, 2 blue
  uint8_t dacWriteIndex;      // entry the next 3C9h write goes to
  uint8_t dacWriteComponent;  // 0 red, 1 green, 2 blue
  uint8_t dacState;           // what 3C7h reads back: 0 after a write index, 3 after a read index
  uint8_t pelMask;            // ANDed with every colour index

  uint8_t palette[16];  // attribute controller palette registers
  uint8_t modeControl;  // attribute controller register 10h
  bool refreshOn;       // false while the screen is switched off

  uint32_t colours[16];    // resolved 0xRRGGBB of each text colour
  uint64_t colourVersion;  // bumped whenever `colours` change
};

extern Adapter adapter;

// The adapter as at power-on: every register and counter zero, then mode 3.
void PowerOnAdapter();

// The state after a BIOS mode set to mode 3: blank screen in light grey on
// black, built-in font, default palette, cursor home, refresh on. Counts no
// writes.
void ResetAdapter();

// Text memory, as the program writes it directly. Costs no machine time.
void WriteCell(int row, int column, uint8_t character, uint8_t attribute);
Cell ReadCell(int row, int column);

// Port I/O; each access costs kPortAccessUs.
uint8_t PortRead(uint16_t port);
void PortWrite(uint16_t port, uint8_t value);

// Default DAC entry of mode 3: the 64-colour EGA palette in 0-63, black above.
void DefaultDacEntry(int entry, uint8_t rgb[3]);

// 6-bit DAC value widened to 8 bits for a host.
constexpr uint8_t Widen(uint8_t value) {
  return static_cast<uint8_t>((value * 255 + 31) / 63);
}

// Colour c of a cell through the palette register, PEL mask and DAC;
// bumps colourVersion when one of them changed.
void ResolveColours();

// True when the cursor stands on one of the 2,000 visible cells.
bool CursorOnScreen(const Adapter& state = adapter);

}  // namespace pc
