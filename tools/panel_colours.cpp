#include "tools/panel_colours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "display/palette.h"
#include "format/data_file_format.h"
#include "pc/adapter.h"
#include "presentation/page_view.h"

namespace tools {

namespace {

constexpr const char* kNames[kColours] = {"black",     "blue",          "green",       "cyan",
                                          "red",       "magenta",       "brown",       "light grey",
                                          "dark grey", "light blue",    "light green", "light cyan",
                                          "light red", "light magenta", "yellow",      "white"};

// Undoes the sRGB curve for one component of 0 to 255. Values up to 10 (10 / 255 = 0.039) fall on
// its straight part, 11 and above on the power curve.
double Linear(uint32_t component) {
  const double c = component / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t rgb) {
  return 0.2126 * Linear(rgb >> 16 & 0xFF) + 0.7152 * Linear(rgb >> 8 & 0xFF) +
         0.0722 * Linear(rgb & 0xFF);
}

std::string Ratio(double contrast) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f:1", contrast);
  return text;
}

}  // namespace

uint32_t DacRgb(const uint8_t rgb6[3]) {
  return static_cast<uint32_t>(pc::Widen(rgb6[0])) << 16 |
         static_cast<uint32_t>(pc::Widen(rgb6[1])) << 8 | pc::Widen(rgb6[2]);
}

uint32_t ColourRgb(int colour) {
  uint8_t rgb6[3];
  pc::DefaultDacEntry(pc::kDefaultPalette[colour], rgb6);
  return DacRgb(rgb6);
}

// The lighter colour always goes on top, so the order of the arguments does not matter: white and
// black give 1.05 / 0.05 = 21 either way.
double Contrast(uint32_t a, uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

PanelColour PanelColourOf(int colour) {
  const uint32_t panel = ColourRgb(presentation::kPanelBackground);
  PanelColour shown{kNames[colour], "", Contrast(ColourRgb(colour), panel), false};
  if (pc::kDefaultPalette[colour] == display::kBlinkEntry) {
    shown.blinks = true;
    shown.shades = "magenta, then blinking yellow and blue";  // see BlinkTick
    shown.contrast = std::min({shown.contrast, Contrast(DacRgb(display::kBlinkYellow), panel),
                               Contrast(DacRgb(display::kBlinkBlue), panel)});
  }
  return shown;
}

pack::Faults ContrastWarnings(std::string_view dataFile) {
  pack::Faults warnings;
  // Lines before the first mark are in the program's own colour, not the
  // author's choice: the man page gives its contrast.
  int colour = -1;
  std::size_t lineNumber = 0;
  for (std::size_t start = 0; start < dataFile.size(); ++lineNumber) {
    std::size_t end = dataFile.find("\r\n", start);
    if (end == std::string_view::npos) end = dataFile.size();
    std::string_view line = dataFile.substr(start, end - start);
    // Steps over the CR LF. For a last line without one, this lands two past the end, which also
    // ends the loop.
    start = end + 2;
    if (!line.empty() && format::IsColourCode(static_cast<uint8_t>(line[0]))) {
      // With marks coded 200+N, a byte of 205 gives colour 5.
      colour = static_cast<uint8_t>(line[0]) - format::kFirstColourCode;
      line.remove_prefix(1);
    }
    // Tested only after the mark has been taken, so a line holding just a mark and spaces gets no
    // warning itself but still sets the colour of the lines after it.
    if (colour < 0 || line.find_first_not_of(' ') == std::string_view::npos) continue;
    const PanelColour shown = PanelColourOf(colour);
    if (shown.contrast >= kLeastContrast) continue;
    pack::Add(warnings, {lineNumber + 1, 1,
                         "drawn in colour " + std::to_string(colour) + " (" +
                             (*shown.shades != '\0' ? shown.shades : shown.name) +
                             "), of contrast " + Ratio(shown.contrast) +
                             " with the green panel: hard to read below " + Ratio(kLeastContrast)});
  }
  return warnings;
}

}  // namespace tools
