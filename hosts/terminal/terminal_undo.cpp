#include "hosts/terminal/terminal_undo.h"

#include "hosts/terminal/terminal_sequences.h"

namespace hosts::terminal {

namespace {

std::string PaletteGivenBack(const Modes& modes) {
  std::string out = PaletteReset(modes.palette);
  if (modes.palette == Palette::kOsc4 && modes.paletteRead) {
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
      out += PaletteSet(entry, modes.savedPalette[entry]);
    }
  }
  return out;
}

}  // namespace

std::string UndoModes(const Modes& modes, const Kept& kept) {
  const bool standing = !modes.alternateScreen && kept.cursor.empty();
  std::string out = kSyncEnd;
  out += standing ? kSaveCursor + std::string(kWholeScreenRegion) + kRestoreCursor
                  : kWholeScreenRegion;
  out += kDefaultColours;
  if (!modes.alternateScreen) out += kept.picture;
  out += PaletteGivenBack(modes);
  out += modes.keypadLocal;
  if (modes.alternateScreen) {
    out += kEraseScreen + modes.screenLeave;
  } else {
    out += standing ? "\r\n" : kept.cursor;
  }
  return out + kShowCursor;
}

}  // namespace hosts::terminal
