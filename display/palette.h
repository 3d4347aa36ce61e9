// The VGA colour table through the adapter's ports: saving it, writing it
// back scaled for the fades, and the blink of entry 5.
#pragma once

#include <cstdint>

namespace display {

inline constexpr int kPaletteBytes = 768;
inline constexpr int kFullLevel = 63;

// The blink: DAC entry 5 (colour 5, magenta until then) turns yellow half a
// second into every second of the run and blue at the start of the next.
inline constexpr uint8_t kBlinkEntry = 5;
inline constexpr uint8_t kBlinkYellow[3] = {63, 63, 0};
inline constexpr uint8_t kBlinkBlue[3] = {0, 0, 63};

extern uint8_t savedPalette[kPaletteBytes];  // 256 entries of red, green, blue, 0-63
extern int32_t blinkCounter;                 // main-loop passes, 0 to 9999

// Returns at the start of a vertical retrace.
void WaitRetrace();
void ReadPalette(uint8_t* palette);
// Every value v of `palette` written as (v * level) div 63, from entry 0,
// after waiting for a retrace.
void WritePaletteLevel(uint8_t level, const uint8_t* palette);
void FadeIn();
void FadeOut();
void BlackOut();
void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// One pass's step of the blink: entry 5 yellow on pass 5000, blue on pass
// 10,000, and so on.
void BlinkTick();

}  // namespace display
