// The BIOS keyboard: the type-ahead buffer that interrupt 16h reads and the
// break flag that Ctrl-Break sets.
//
// Modelled: a ring of 16 words that holds 15 keys (head = tail is empty),
// each key a character code in the low byte and a scan code in the high
// byte; a key that does not fit is dropped with a beep, as an IBM BIOS
// does. Ctrl-Break empties the buffer, stores the word 0000h and sets the
// break flag (bit 7 of 0040:0071). Not modelled: shift states, the
// keyboard controller, extended (AH=10h) services.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr int kKeyBufferWords = 16;

struct Keyboard {
  uint16_t buffer[kKeyBufferWords];
  int head;        // next word to read
  int tail;        // next free word
  bool breakFlag;  // Ctrl-Break was pressed
};

extern Keyboard keyboard;

void ResetKeyboard();

// Host side: a key press arrives. Returns false when it was dropped.
bool TypeKey(uint16_t word);
// Host side: Ctrl-Break.
void PressBreak();
int KeysWaiting();
// Host side: whether a key that ends the program waits (Esc in the buffer,
// or the break flag): a host ends a long load on it, as on a signal.
bool EndKeyWaiting();

// INT 16h AH=00h: waits for a key and removes it; each poll costs kBiosCallUs.
uint16_t KeyboardRead();
// INT 16h AH=01h: the waiting key, left in the buffer, or false.
bool KeyboardPeek(uint16_t& word);

}  // namespace pc
