/*
 * Reads and writes the VGA colour table through its ports. The fades scale savedPalette afresh at
 * each level and never change it, so it must be filled beforehand; while it is all zero they write
 * black.
 */
#include "display/palette.h"

#include "pc/adapter.h"

namespace display {

uint8_t savedPalette[kPaletteBytes];
int32_t blinkCounter;

namespace {

constexpr int32_t kBlinkCycle = 10000;
constexpr int32_t kBlinkHalf = 5000;
constexpr int kSettleLoops = 2;  // short wait after each DAC write

bool RetraceBitSet() {
  return (pc::PortRead(pc::kPortInputStatus1) & pc::kRetraceBit) != 0;
}

// A counted loop that the compiler must not remove.
void Settle() {
  volatile int loops = 0;
  while (loops < kSettleLoops) loops = loops + 1;
}

}  // namespace

void WaitRetrace() {
  // Lets a retrace already under way finish, so the caller gets a whole one and not its tail.
  while (RetraceBitSet()) {
  }
  while (!RetraceBitSet()) {
  }
}

void ReadPalette(uint8_t* palette) {
  pc::PortWrite(pc::kPortDacReadIndex, 0);
  for (int i = 0; i < kPaletteBytes; ++i) palette[i] = pc::PortRead(pc::kPortDacData);
}

void WritePaletteLevel(uint8_t level, const uint8_t* palette) {
  pc::PortWrite(pc::kPortDacWriteIndex, 0);
  WaitRetrace();
  for (int i = 0; i < kPaletteBytes; ++i) {
    // Multiplied before dividing, or values below 63 would all become 0. Value 40 at level 31
    // gives 1240 / 63 = 19; level 63 returns the value unchanged.
    auto product = static_cast<uint16_t>(palette[i] * level);
    pc::PortWrite(pc::kPortDacData, static_cast<uint8_t>(product / kFullLevel));
    Settle();
  }
}

void FadeIn() {
  for (int level = 0; level <= kFullLevel; ++level) {
    WritePaletteLevel(static_cast<uint8_t>(level), savedPalette);
  }
}

void FadeOut() {
  // The counter is an int because a uint8_t would wrap from 0 to 255 and never end the loop.
  for (int level = kFullLevel; level >= 0; --level) {
    WritePaletteLevel(static_cast<uint8_t>(level), savedPalette);
  }
}

void BlackOut() {
  WritePaletteLevel(0, savedPalette);
}

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  pc::PortWrite(pc::kPortPelMask, 0xFF);
  pc::PortWrite(pc::kPortDacWriteIndex, index);
  pc::PortWrite(pc::kPortDacData, red);
  pc::PortWrite(pc::kPortDacData, green);
  pc::PortWrite(pc::kPortDacData, blue);
}

void BlinkTick() {
  ++blinkCounter;
  if (blinkCounter > kBlinkCycle - 1) blinkCounter = 0;
  // Only the two changing passes wait for a retrace; the other 9,998 return at once.
  if (blinkCounter == 0) {
    WaitRetrace();
    SetDacEntry(kBlinkEntry, kBlinkBlue[0], kBlinkBlue[1], kBlinkBlue[2]);
  }
  if (blinkCounter == kBlinkHalf) {
    WaitRetrace();
    SetDacEntry(kBlinkEntry, kBlinkYellow[0], kBlinkYellow[1], kBlinkYellow[2]);
  }
}

}  // namespace display
