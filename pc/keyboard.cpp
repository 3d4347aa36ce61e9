/*
 * Keeps key words in a ring that the host side fills and the BIOS calls drain. Both BIOS calls
 * advance machine time before they look, so a host can type keys meanwhile. KeyboardRead returns
 * only once a key is there.
 */
#include "pc/keyboard.h"

#include "pc/keys.h"
#include "pc/machine_time.h"
#include "pc/speaker.h"

namespace pc {

Keyboard keyboard;

namespace {

// The BIOS beeps when its buffer is full.
constexpr int kFullBufferBeepHz = 896;
constexpr int64_t kFullBufferBeepUs = 120'000;

int Next(int index) {
  return (index + 1) % kKeyBufferWords;
}

}  // namespace

void ResetKeyboard() {
  keyboard = Keyboard{};
}

int KeysWaiting() {
  // The added ring size keeps a wrapped difference from going negative: head 14 and tail 2 give 4.
  return (keyboard.tail - keyboard.head + kKeyBufferWords) % kKeyBufferWords;
}

bool EndKeyWaiting() {
  if (keyboard.breakFlag) return true;
  for (int at = keyboard.head; at != keyboard.tail; at = Next(at)) {
    if (keyboard.buffer[at] == kKeyEsc) return true;
  }
  return false;
}

bool TypeKey(uint16_t word) {
  if (Next(keyboard.tail) == keyboard.head) {
    LogBeep(kFullBufferBeepHz, kFullBufferBeepUs);
    return false;
  }
  keyboard.buffer[keyboard.tail] = word;
  keyboard.tail = Next(keyboard.tail);
  return true;
}

void PressBreak() {
  // Emptying first guarantees room for the word, so TypeKey neither drops it nor beeps.
  keyboard.head = keyboard.tail = 0;
  TypeKey(0x0000);
  keyboard.breakFlag = true;
}

uint16_t KeyboardRead() {
  Advance(kBiosCallUs);
  while (keyboard.head == keyboard.tail) Advance(kBiosCallUs);
  uint16_t word = keyboard.buffer[keyboard.head];
  keyboard.head = Next(keyboard.head);
  return word;
}

bool KeyboardPeek(uint16_t& word) {
  Advance(kBiosCallUs);
  if (keyboard.head == keyboard.tail) return false;
  word = keyboard.buffer[keyboard.head];
  return true;
}

}  // namespace pc
