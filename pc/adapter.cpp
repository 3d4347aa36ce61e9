/*
 * Keeps the state of an emulated VGA text screen in the one global `adapter` and changes it as
 * cell writes and port accesses ask. Port writes to the DAC data or the PEL mask end in
 * ResolveColours, which works out the 16 text colours anew. The version counters let a reader
 * notice changes without comparing the contents. PowerOnAdapter has to run first, as until then
 * every field is zero.
 */
#include "pc/adapter.h"

#include <algorithm>
#include <cstring>

#include "pc/builtin_font.h"
#include "pc/code_page.h"
#include "pc/machine_time.h"

namespace pc {

Adapter adapter;

namespace {

constexpr uint8_t kModeControlMode3 = kBlinkEnable | kLineGraphicsEnable;

// A handler per port, named after its constant (kPortDacReadIndex: 3C7h ...).
void WriteDacReadIndex(uint8_t value) {
  adapter.dacReadIndex = value;
  // A new index starts again at red, even if the last entry was read only in part.
  adapter.dacReadComponent = 0;
  adapter.dacState = 3;
}

void WriteDacWriteIndex(uint8_t value) {
  adapter.dacWriteIndex = value;
  adapter.dacWriteComponent = 0;
  adapter.dacState = 0;
}

// A DAC write takes effect at once; after blue the index steps, wrapping at 256.
void WriteDacData(uint8_t value) {
  // Three bytes an entry: green of entry 20 is byte 61. The DAC holds 6 bits, so the top two are
  // dropped.
  adapter.dac[adapter.dacWriteIndex * 3 + adapter.dacWriteComponent] = value & 0x3F;
  if (++adapter.dacWriteComponent == 3) {
    adapter.dacWriteComponent = 0;
    ++adapter.dacWriteIndex;
  }
  ResolveColours();
}

uint8_t ReadDacData() {
  uint8_t value = adapter.dac[adapter.dacReadIndex * 3 + adapter.dacReadComponent];
  if (++adapter.dacReadComponent == 3) {
    adapter.dacReadComponent = 0;
    ++adapter.dacReadIndex;
  }
  return value;
}

// Bit 3: vertical retrace. Bit 0 (display disabled) is set during retrace too.
uint8_t ReadInputStatus1() {
  return InRetrace() ? kRetraceBit | 0x01 : 0x00;
}

}  // namespace

void DefaultDacEntry(int entry, uint8_t rgb[3]) {
  if (entry >= 64) {
    rgb[0] = rgb[1] = rgb[2] = 0;
    return;
  }
  // Each colour has a strong bit (2Ah) and a weak one (15h): entry 20, 010100b, gives red 2Ah,
  // green 15h and blue 0, which is brown.
  auto level = [entry](int high, int low) {
    return static_cast<uint8_t>(((entry >> high) & 1) * 0x2A + ((entry >> low) & 1) * 0x15);
  };
  rgb[0] = level(2, 5);
  rgb[1] = level(1, 4);
  rgb[2] = level(0, 3);
}

void ResolveColours() {
  bool changed = false;
  for (int c = 0; c < 16; ++c) {
    // The masked index is at most 255, so it stays inside the DAC whatever the registers hold.
    const uint8_t* rgb = &adapter.dac[(adapter.palette[c] & adapter.pelMask) * 3];
    const uint32_t colour = static_cast<uint32_t>(Widen(rgb[0])) << 16 |
                            static_cast<uint32_t>(Widen(rgb[1])) << 8 | Widen(rgb[2]);
    changed = changed || colour != adapter.colours[c];
    adapter.colours[c] = colour;
  }
  // One step however many colours changed, and none when a write touched only an entry that no
  // text colour uses.
  if (changed) ++adapter.colourVersion;
}

void PowerOnAdapter() {
  // Clears the counters too, which ResetAdapter alone lets run on.
  adapter = Adapter{};
  ResetAdapter();
}

void ResetAdapter() {
  for (auto& row : adapter.text) std::fill(std::begin(row), std::end(row), Cell{0x20, 0x07});
  ++adapter.textVersion;
  adapter.cursorRow = 0;
  adapter.cursorColumn = 0;
  adapter.cursorStart = 0x0D;
  adapter.cursorEnd = 0x0E;
  adapter.characterHeight = kGlyphRows;
  std::memcpy(adapter.font, kBuiltinFont, kFontBytes);
  std::copy(std::begin(kKamenicky), std::end(kKamenicky), adapter.meanings);
  adapter.fontLoaded = false;
  ++adapter.fontVersion;
  for (int entry = 0; entry < 256; ++entry) DefaultDacEntry(entry, &adapter.dac[entry * 3]);
  adapter.dacReadIndex = adapter.dacReadComponent = 0;
  adapter.dacWriteIndex = adapter.dacWriteComponent = 0;
  adapter.dacState = 0;
  adapter.pelMask = 0xFF;
  std::copy(std::begin(kDefaultPalette), std::end(kDefaultPalette), adapter.palette);
  adapter.modeControl = kModeControlMode3;
  adapter.refreshOn = true;
  // Comes last, as it reads the DAC, the PEL mask and the palette set above.
  ResolveColours();
}

void WriteCell(int row, int column, uint8_t character, uint8_t attribute) {
  // `row` and `column` index the array directly, so they must be within 0-24 and 0-79.
  adapter.text[row][column] = Cell{character, attribute};
  ++adapter.writes;
  ++adapter.textVersion;
}

Cell ReadCell(int row, int column) {
  return adapter.text[row][column];
}

uint8_t PortRead(uint16_t port) {
  // Time passes before the port is read, so a loop that polls for the retrace moves the clock on.
  Advance(kPortAccessUs);
  switch (port) {
    case kPortPelMask:
      return adapter.pelMask;
    case kPortDacReadIndex:
      // Reading 3C7h gives the DAC state, not the read index.
      return adapter.dacState;
    case kPortDacWriteIndex:
      return adapter.dacWriteIndex;
    case kPortDacData:
      return ReadDacData();
    case kPortInputStatus1:
      return ReadInputStatus1();
    default:
      return 0xFF;  // nothing answers: the bus floats high
  }
}

void PortWrite(uint16_t port, uint8_t value) {
  Advance(kPortAccessUs);
  switch (port) {
    case kPortPelMask:
      adapter.pelMask = value;
      ResolveColours();
      break;
    case kPortDacReadIndex:
      WriteDacReadIndex(value);
      break;
    case kPortDacWriteIndex:
      WriteDacWriteIndex(value);
      break;
    case kPortDacData:
      WriteDacData(value);
      break;
    default:
      break;
  }
}

// Looks at the position alone: a cursor switched off by kCursorDisable still counts.
bool CursorOnScreen(const Adapter& state) {
  return state.cursorRow >= 0 && state.cursorRow < kRows && state.cursorColumn >= 0 &&
         state.cursorColumn < kColumns;
}

}  // namespace pc
