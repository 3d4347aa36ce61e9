/*
 * Writes text into the cells of page 0 inside a rectangular window, and passes key reads, tones,
 * pauses and clock reads to the pc layer. A write starts from the hardware cursor, walks a local
 * position through the bytes and stores it back once at the end. Text writes and key reads check
 * for Ctrl-Break first, which can end the program. StartConsole has to run before the rest: the
 * window bounds are zero until then, and SetTextMode restores the attribute it saved.
 */
#include "console/text_console.h"

#include <string>

#include "pc/adapter.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine_time.h"
#include "pc/speaker.h"
#include "pc/video_bios.h"

namespace console {

uint8_t currentAttribute;
uint8_t startupAttribute;
uint8_t windowLeft;
uint8_t windowTop;
uint8_t windowRight;
uint8_t windowBottom;

namespace {

constexpr int kBellHz = 800;  // byte 7
constexpr int kBellMs = 50;
constexpr int kBreakExitCode = 255;

bool scanCodeKept;  // the next ReadKeyByte gives `keptScanCode`
uint8_t keptScanCode;

// The output position in 0-based screen coordinates, read from the cursor.
struct Position {
  int column, row;
};

Position ReadPosition() {
  uint8_t row, column;
  pc::VideoGetCursorPosition(pc::kPage0, row, column);
  return Position{column, row};
}

void StorePosition(Position at) {
  pc::VideoSetCursorPosition(pc::kPage0, static_cast<uint8_t>(at.row),
                             static_cast<uint8_t>(at.column));
}

// Moves the window's rows up by one; the new bottom row is blank.
void ScrollWindowUp() {
  // Top to bottom, so each row is read before it is overwritten. A one-row window skips this loop
  // and is only blanked.
  for (int row = windowTop - 1; row < windowBottom - 1; ++row) {
    for (int column = windowLeft - 1; column < windowRight; ++column) {
      pc::Cell below = pc::ReadCell(row + 1, column);
      pc::WriteCell(row, column, below.character, below.attribute);
    }
  }
  for (int column = windowLeft - 1; column < windowRight; ++column) {
    pc::WriteCell(windowBottom - 1, column, ' ', currentAttribute);
  }
}

void LineFeed(Position& at) {
  if (++at.row > windowBottom - 1) {
    ScrollWindowUp();
    at.row = windowBottom - 1;
  }
}

// A position outside the window (the parked cursor) is brought back into it
// as a teletype would: below the window it is a line feed from the last row.
Position PositionInWindow() {
  Position at = ReadPosition();
  if (at.column < windowLeft - 1 || at.column > windowRight - 1) at.column = windowLeft - 1;
  if (at.row < windowTop - 1) at.row = windowTop - 1;
  if (at.row > windowBottom - 1) {
    at.row = windowBottom - 2;
    LineFeed(at);
  }
  return at;
}

void Bell() {
  StartTone(kBellHz);
  Pause(kBellMs);
  StopTone();
}

void PutBytes(std::string_view bytes) {
  Position at = PositionInWindow();
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    switch (byte) {
      case 7:
        Bell();
        break;
      case 8:
        if (at.column > windowLeft - 1) --at.column;
        break;
      case 10:
        // Moves down and keeps the column, just as 13 moves only the column, so a full line end
        // needs both bytes.
        LineFeed(at);
        break;
      case 13:
        at.column = windowLeft - 1;
        break;
      default:
        pc::WriteCell(at.row, at.column, byte, currentAttribute);
        // The wrap comes with the last column, not with the next character: 80 characters from the
        // left edge of a full-width window already end on the next row, and a "\r\n" after them
        // leaves a blank line.
        if (++at.column > windowRight - 1) {
          at.column = windowLeft - 1;
          LineFeed(at);
        }
    }
  }
  StorePosition(at);
}

// Ctrl-Break: empty the buffer, write "^C" and a line end, end the program.
void CheckBreak() {
  if (!pc::keyboard.breakFlag) return;
  pc::keyboard.breakFlag = false;
  uint16_t word;
  while (pc::KeyboardPeek(word)) pc::KeyboardRead();
  // Drops the owed half of an extended key along with the buffer.
  scanCodeKept = false;
  PutBytes("^C\r\n");
  pc::DosTerminate(kBreakExitCode);
}

}  // namespace

void StartConsole() {
  uint8_t character, attribute;
  pc::VideoReadCharacterAttribute(pc::kPage0, character, attribute);
  startupAttribute = attribute & 0x7F;
  currentAttribute = startupAttribute;
  windowLeft = 1, windowTop = 1, windowRight = kScreenColumns, windowBottom = kScreenRows;
  scanCodeKept = false;
}

void SetTextMode(int mode) {
  pc::VideoSetMode(static_cast<uint8_t>(mode));
  windowLeft = 1, windowTop = 1, windowRight = kScreenColumns, windowBottom = kScreenRows;
  currentAttribute = startupAttribute;
  StorePosition(Position{0, 0});
}

void SetWindow(int left, int top, int right, int bottom) {
  // Tested as int before narrowing, since 257 would become 1 as a uint8_t. A refused window leaves
  // the old one and the cursor as they were.
  if (left < 1 || left > right || right > kScreenColumns || top < 1 || top > bottom ||
      bottom > kScreenRows)
    return;
  windowLeft = static_cast<uint8_t>(left);
  windowTop = static_cast<uint8_t>(top);
  windowRight = static_cast<uint8_t>(right);
  windowBottom = static_cast<uint8_t>(bottom);
  StorePosition(Position{left - 1, top - 1});
}

void ClearWindow() {
  for (int row = windowTop - 1; row < windowBottom; ++row) {
    for (int column = windowLeft - 1; column < windowRight; ++column) {
      pc::WriteCell(row, column, ' ', currentAttribute);
    }
  }
  StorePosition(Position{windowLeft - 1, windowTop - 1});
}

void MoveCursor(int column, int row) {
  // Still 1-based: with windowLeft 10, column 3 gives 12, stored as 11. A target outside the
  // window is ignored.
  int screenColumn = windowLeft + column - 1;
  int screenRow = windowTop + row - 1;
  if (column < 1 || row < 1 || screenColumn > windowRight || screenRow > windowBottom) return;
  StorePosition(Position{screenColumn - 1, screenRow - 1});
}

void SetForeground(int colour) {
  // Keeps the background bits; a colour of 16 or more sets blink, a lower one clears it. Colour 20
  // on 0x17 gives 0x94.
  currentAttribute =
      static_cast<uint8_t>((currentAttribute & 0x70) | (colour & 0x0F) | (colour >= 16 ? 0x80 : 0));
}

void SetBackground(int colour) {
  // Keeps foreground and blink; only the low three bits of the colour count, so 9 acts as 1.
  currentAttribute = static_cast<uint8_t>((currentAttribute & 0x8F) | (colour & 7) << 4);
}

void WriteText(std::string_view text) {
  CheckBreak();
  PutBytes(text);
}

void WriteChar(uint8_t character) {
  char byte = static_cast<char>(character);
  WriteText(std::string_view(&byte, 1));
}

void WriteLineEnd() {
  WriteText("\r\n");
}

void WriteNumber(int32_t number) {
  WriteText(std::to_string(number));
}

bool KeyWaiting() {
  uint16_t word;
  // A kept scan code counts as waiting even when the keyboard buffer is empty.
  return scanCodeKept || pc::KeyboardPeek(word);
}

// An extended key takes two calls: the word 0x4800 returns 0 first, then 0x48 from keptScanCode
// without touching the keyboard.
uint8_t ReadKeyByte() {
  CheckBreak();
  if (scanCodeKept) {
    scanCodeKept = false;
    return keptScanCode;
  }
  uint16_t word = pc::KeyboardRead();
  // Catches a Ctrl-Break that came during the read, before the word is used.
  CheckBreak();
  auto character = static_cast<uint8_t>(word & 0xFF);
  if (character == 0) {
    scanCodeKept = true;
    keptScanCode = static_cast<uint8_t>(word >> 8);
  }
  return character;
}

void StartTone(int hz) {
  pc::SpeakerOn(hz);
}

void StopTone() {
  pc::SpeakerOff();
}

void Pause(int ms) {
  // Widened before multiplying, as the product passes 32 bits from 2,147,484 ms on.
  pc::Advance(static_cast<int64_t>(ms) * 1000);
}

TimeOfDay GetTimeOfDay() {
  TimeOfDay time{};
  pc::DosGetTime(time.hour, time.minute, time.second, time.hundredths);
  return time;
}

}  // namespace console
