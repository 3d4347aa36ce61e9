// The text store: the data file read once into 800 fixed line slots.
//
// Format: bytes in the Kamenický code page, converted in nothing. A byte 13
// ends a line, and a 10 directly after it belongs to that line end; a 10
// elsewhere is a character. The text ends at the end of the file or at the
// first byte 26. The first 73 characters of a line are stored, the rest up
// to the line end is dropped. The last line needs no line end. Reading
// stops after 800 lines.
#pragma once

#include <cstdint>

#include "format/data_file_format.h"

namespace textstore {

inline constexpr int kMaxLines = format::kMaxLines;
inline constexpr int kLineLength = format::kLineLength;
inline constexpr int kSlotSize = 74;  // a length byte and 73 characters
inline constexpr int kStoreSize = kMaxLines * kSlotSize;

extern uint8_t* TextStore;  // the block of kStoreSize bytes, once loaded
extern uint16_t lineCount;  // lines stored, in slots 1 to lineCount

// Reads the file named by DataFileName into a new TextStore. Without memory
// for the block the program ends with a runtime error, exit code 203.
void LoadText();

// Slot k (1-based): its length byte, then the characters.
inline uint8_t* LineSlot(int k) {
  return TextStore + (k - 1) * kSlotSize;
}

// Gives the block back to DOS.
void ReleaseText();

}  // namespace textstore
