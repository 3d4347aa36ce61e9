// The 16 colours that a colour mark gives a line, as vyx shows them on its
// green panel: the adapter's mode 3 palette and default DAC, with the
// program's own blink on colour 5, and each one's contrast with the panel
// (the WCAG ratio of relative luminances, 1 to 21).
#pragma once

#include <cstdint>
#include <string_view>

#include "pack/fault.h"

namespace tools {

inline constexpr int kColours = 16;
// The least contrast a document's text needs on the panel: WCAG 2's 3:1 for
// large text and non-text, which the panel's big 8x16 cells are. vyx-pack
// warns below it, and the bundled document's tests hold it.
inline constexpr double kLeastContrast = 3.0;

struct PanelColour {
  const char* name;
  const char* shades;  // what it looks like, for a colour of more than one
  double contrast;     // the lowest of its shades
  bool blinks;
};

// 0xRRGGBB of `colour` (0-15) as the adapter shows it after mode 3 is set.
uint32_t ColourRgb(int colour);
// 0xRRGGBB of a DAC entry's three 6-bit components, widened as the adapter does.
uint32_t DacRgb(const uint8_t rgb6[3]);
// The contrast of two colours, 0xRRGGBB each.
double Contrast(uint32_t a, uint32_t b);
PanelColour PanelColourOf(int colour);

// A warning for every line of `dataFile` that a colour mark draws in a
// colour of too little contrast with the panel (lines of spaces need none).
pack::Faults ContrastWarnings(std::string_view dataFile);

}  // namespace tools
