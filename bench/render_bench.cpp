// One frame of a full screen rendered: all 256 codes of the program's font
// in many attributes, blink enabled, the cursor on screen.
#include <benchmark/benchmark.h>

#include <vector>

#include "display/screen_font.h"
#include "pc/adapter.h"
#include "pc/machine_time.h"
#include "pc/power.h"
#include "pc/renderer.h"
#include "pc/video_bios.h"

namespace {

void BM_RenderFullScreen(benchmark::State& state) {
  pc::PowerOn({});
  pc::VideoLoadUserFont(display::ScreenFont, 256, 0, 16, 0, display::kScreenFontMeanings.data());
  for (int row = 0; row < pc::kRows; ++row) {
    for (int column = 0; column < pc::kColumns; ++column) {
      const int n = row * pc::kColumns + column;
      pc::WriteCell(row, column, static_cast<uint8_t>(n * 13), static_cast<uint8_t>(n * 7));
    }
  }
  pc::VideoSetCursorPosition(0, 12, 40);
  std::vector<uint8_t> frame(pc::kFrameBytes);
  for (auto _ : state) {
    pc::RenderFrame(frame.data());
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
    ++pc::clock.frame;  // through the cursor and blink phases, as a running display does
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderFullScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
