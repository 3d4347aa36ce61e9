// The picture a VGA monitor shows of the adapter in text mode 3: one frame of
// 720x400 pixels, 80x25 cells of 9 pixels by 16 scan lines.
//
// Modelled: glyphs from font memory (bit 7 the leftmost pixel), the 9th
// column (a copy of the 8th for codes C0h-DFh while line-graphics enable is
// set, background otherwise), colours through palette register, PEL mask and
// DAC, the blink attribute and the cursor blinking with the frame count, the
// blank picture while refresh is off.
// Left out: character heights other than 16, the cursor skew, panning, split
// screen, overscan border, other modes.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr int kFrameWidth = 720, kFrameHeight = 400;
inline constexpr int kFrameBytes = kFrameWidth * kFrameHeight * 3;
inline constexpr int kCellWidth = 9;

// The VGA blinks from its frame counter: the cursor changes state every 16
// frames, characters with the blink attribute every 32. Both are on in the
// first half of their period, counted from frame 0.
inline constexpr int64_t kCursorBlinkFrames = 16;
inline constexpr int64_t kAttributeBlinkFrames = 32;

constexpr bool CursorPhaseOn(int64_t frame) {
  return (frame / kCursorBlinkFrames) % 2 == 0;
}
constexpr bool AttributeBlinkPhaseOn(int64_t frame) {
  return (frame / kAttributeBlinkFrames) % 2 == 0;
}

// The text colours (0-15) that a cell's attribute draws in. With blink
// enable, bit 7 is the blink bit and the background has bits 4-6 only; in
// the blink's off phase the foreground is drawn in the background colour.
struct AttributeColourPair {
  int foreground, background;
};
constexpr AttributeColourPair AttributeColours(uint8_t attribute, bool blinkEnabled, bool blinkOn) {
  const int background = blinkEnabled ? (attribute >> 4) & 0x07 : attribute >> 4;
  const bool hidden = blinkEnabled && (attribute & 0x80) != 0 && !blinkOn;
  return {hidden ? background : attribute & 0x0F, background};
}

// Draws the frame that the display shows now (adapter state, clock.frame)
// into `rgb`: kFrameBytes bytes, rows top to bottom, 3 bytes R, G, B a pixel.
// Keeps tables between calls, so it is not for two threads at once.
void RenderFrame(uint8_t* rgb);

// The same for scan lines [first, end) of the frame only, into
// (end - first) * kFrameWidth * 3 bytes: a host that keeps no frame of its
// own draws a line at a time.
void RenderFrameLines(uint8_t* rgb, int first, int end);

// Forgets the tables (at power-on).
void ResetRenderer();

}  // namespace pc
