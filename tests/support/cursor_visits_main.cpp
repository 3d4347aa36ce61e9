// A program for the terminal host's tests, run on the PC in place of the
// viewer: it keeps the cursor parked below the screen but brings it into
// view for 200 µs around every second frame start, as the viewer's clock
// and page draws do now and then (for a moment within a pass of its loop).
// Esc ends it with exit code 255.
#include <cstdint>

#include "hosts/terminal/terminal_host.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine_time.h"
#include "pc/video_bios.h"

namespace {

constexpr uint8_t kParkRow = 25;  // one row below the screen
constexpr uint8_t kClockRow = 0, kClockColumn = 72;
constexpr int64_t kBeforeFrameUs = 100;
constexpr int64_t kInViewUs = 200;

void CursorVisits() {
  for (;;) {
    pc::VideoSetCursorPosition(pc::kPage0, kParkRow, 0);
    if (pc::EndKeyWaiting()) pc::DosTerminate(255);
    const int64_t visit = pc::FrameStartUs(pc::clock.frame + 2) - kBeforeFrameUs;
    pc::Advance(visit - pc::clock.nowUs);
    pc::VideoSetCursorPosition(pc::kPage0, kClockRow, kClockColumn);
    pc::Advance(kInViewUs);
  }
}

}  // namespace

int main() {
  return hosts::terminal::RunTerminal(CursorVisits, pc::PowerConfig{});
}
