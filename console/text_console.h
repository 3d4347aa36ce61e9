// The text console: the program's only path to the screen, the keyboard,
// the speaker, pauses and the time of day.
//
// Output goes into text memory at the output position, which is the
// hardware cursor of page 0, relative to the current window. Ctrl-Break is
// acted on by the next key read or write: "^C", a line end, exit code 255.
#pragma once

#include <cstdint>
#include <string_view>

namespace console {

inline constexpr int kTextMode80x25 = 3;

// The screen, in cells: the full-screen window is 1, 1, kScreenColumns,
// kScreenRows.
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// The 16 text colours; foregrounds 0-15, backgrounds 0-7.
inline constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5,
                     kBrown = 6, kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10,
                     kLightCyan = 11, kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;

extern uint8_t currentAttribute;  // attribute of writing and clearing
extern uint8_t startupAttribute;  // attribute under the cursor at program start, blink cleared
extern uint8_t windowLeft;        // window, in 1-based screen coordinates, inclusive
extern uint8_t windowTop;
extern uint8_t windowRight;
extern uint8_t windowBottom;

// The console's own start: reads `startupAttribute` and takes the full screen
// as its window. Runs once, before the program's first statement.
void StartConsole();

void SetTextMode(int mode);
void SetWindow(int left, int top, int right, int bottom);
void ClearWindow();
void MoveCursor(int column, int row);
void SetForeground(int colour);
void SetBackground(int colour);

void WriteText(std::string_view text);
void WriteChar(uint8_t character);
void WriteLineEnd();
void WriteNumber(int32_t number);

bool KeyWaiting();
uint8_t ReadKeyByte();

void StartTone(int hz);
void StopTone();
void Pause(int ms);

struct TimeOfDay {
  uint16_t hour, minute, second, hundredths;
};
TimeOfDay GetTimeOfDay();

}  // namespace console
