// The blink's half second: BlinkTick changes colour 5 every 5000 passes of
// the viewer's main loop, and an idle pass costs 100 us of machine time (the
// costs in pc/machine_time.h), so the end-of-text marker shows yellow and
// blue in turn for about half a second each of the emulated PC's time.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "display/palette.h"
#include "pc/adapter.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/machine_time.h"
#include "pc/power.h"
#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "tools/panel_colours.h"
#include "viewer/program_entry.h"

namespace {

using testing_support::CurrentDir;

constexpr int kStatusRow = 23;
constexpr int64_t kRunUs = 7'000'000;
constexpr int64_t kPassUs = 100;       // an idle pass: key test, time of day, cursor park
constexpr int64_t kHalfPasses = 5000;  // BlinkTick's half cycle
constexpr int64_t kFrameUs = pc::FrameStartUs(1);
constexpr int64_t kClockRedrawsUs = 1000;  // a margin for the clock's once-a-second redraw

// At every frame start, the colour the end marker shows and the passes the
// main loop has made.
struct MarkerWatch final : pc::Host {
  struct Seen {
    int64_t us;
    bool marker;  // the status row shows the end marker
    uint32_t colour;
  };
  std::vector<Seen> frames;

  void Frame() override {
    const pc::Cell* row = pc::adapter.text[kStatusRow - 1];
    std::string text;
    for (int column = 0; column < 80; ++column) text += static_cast<char>(row[column].character);
    const std::size_t at = text.find("Konec textu");
    frames.push_back({pc::clock.nowUs, at != std::string::npos,
                      at == std::string::npos ? 0 : pc::adapter.colours[row[at].attribute & 15]});
    if (pc::clock.nowUs >= kRunUs) throw pc::MachineStop{0};
  }
};

TEST(BlinkPeriod, TheEndMarkerHoldsEachColourForHalfASecondOfMachineTime) {
  CurrentDir here(testing_support::DirWithBundledDocument());
  MarkerWatch watch;
  pc::PowerOn({});
  ASSERT_TRUE(pc::TypeKey(pc::kKeyEnd));  // waits in the buffer through the start-up
  pc::host = &watch;
  int status = 0;
  const std::optional<int> code = pc::RunProgram(viewer::ProgramEntry, status);
  pc::host = nullptr;
  ASSERT_FALSE(code.has_value()) << "the viewer runs until the watch stops it";

  const uint32_t yellow = tools::DacRgb(display::kBlinkYellow),
                 blue = tools::DacRgb(display::kBlinkBlue);
  // The frame starts at which the marker first shows a new colour of the two.
  std::vector<int64_t> changes;
  uint32_t shown = 0;
  for (const MarkerWatch::Seen& seen : watch.frames) {
    if (!seen.marker || seen.colour == shown) continue;
    if (seen.colour == yellow || seen.colour == blue) changes.push_back(seen.us);
    shown = seen.colour;
  }
  ASSERT_GE(changes.size(), 6u) << "the marker blinks yellow and blue";
  // Each colour holds 5000 passes of 100 us, and the change waits for the
  // next retrace: at most a frame more.
  for (std::size_t k = 1; k < changes.size(); ++k) {
    const int64_t halfUs = changes[k] - changes[k - 1];
    EXPECT_GE(halfUs, kHalfPasses * kPassUs) << "half " << k;
    EXPECT_LE(halfUs, kHalfPasses * kPassUs + kFrameUs + kClockRedrawsUs) << "half " << k;
  }
}

}  // namespace
