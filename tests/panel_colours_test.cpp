// The colours of the panel as vyx-pack names them: the emulated adapter's,
// each one's contrast with the green panel in the man page, and a warning
// for every line an author marks in a colour too faint to read.
#include "tools/panel_colours.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "pc/adapter.h"
#include "support/fixture_files.h"

namespace {

TEST(PanelColours, AreTheAdaptersAfterPowerOn) {
  pc::PowerOnAdapter();
  for (int colour = 0; colour < tools::kColours; ++colour) {
    EXPECT_EQ(tools::ColourRgb(colour), pc::adapter.colours[colour]) << colour;
  }
  EXPECT_DOUBLE_EQ(tools::Contrast(0xFFFFFF, 0x000000), 21.0);
  EXPECT_DOUBLE_EQ(tools::Contrast(0x00AA00, 0x00AA00), 1.0);
  EXPECT_TRUE(tools::PanelColourOf(5).blinks);
  EXPECT_FALSE(tools::PanelColourOf(14).blinks);
}

// The man page's table: every colour, its name and contrast as computed.
TEST(PanelColours, ManPageCarriesTheirTable) {
  std::string expected;
  for (int colour = 0; colour < tools::kColours; ++colour) {
    const tools::PanelColour shown = tools::PanelColourOf(colour);
    char row[128];
    std::snprintf(row, sizeof row, "%2d  %-14s%4.1f:1%s\n", colour, shown.name, shown.contrast,
                  shown.blinks ? "  blinks: magenta, then yellow and blue" : "");
    expected += row;
  }
  EXPECT_EQ(testing_support::VyxPackManPageTable("COLOURS"), expected);
}

TEST(ContrastWarnings, EveryMarkedLineTooFaintToRead) {
  // {2} green on green; {15} white passes; {5} the blink; an unmarked first
  // line is in the program's own colour.
  const std::string file =
      "first\r\n\xCA"
      "green\r\nstill green\r\n   \r\n\xD7white\r\n\xCD"
      "blink\r\n\r\n";
  const pack::Faults warnings = tools::ContrastWarnings(file);
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0].line, 2u);
  EXPECT_EQ(warnings[0].what,
            "drawn in colour 2 (green), of contrast 1.0:1 with the green panel: hard to read "
            "below 3.0:1");
  EXPECT_EQ(warnings[1].line, 3u);
  EXPECT_EQ(warnings[2].line, 6u);
  EXPECT_NE(warnings[2].what.find("colour 5 (magenta, then blinking yellow and blue)"),
            std::string::npos);
}

}  // namespace
