// Machine time: the PC's one clock, in microseconds since power-on.
//
// Every service that a busy program polls costs machine time, so every busy
// loop ends and a headless run repeats exactly. Services that a program does
// not poll (files, memory, character output, text memory) cost nothing.
// How machine time relates to real time is the host's business: the clock
// only calls the host when a frame starts or an alarm it set comes due.
#pragma once

#include <cstdint>
#include <limits>

namespace pc {

// Costs of the services, in microseconds of machine time. They alone set the
// program's own pace: an idle pass of the viewer's main loop makes a key test
// (keyboard BIOS), a DOS get time and a cursor park (video BIOS), 25 + 50 +
// 25 = 100 us, so 10,000 passes take a second, and the colour blink, which
// changes every 5,000 passes, holds each colour for half a second; a little
// more, as each change waits for the next retrace (36 frames, 513.7 ms).
inline constexpr int64_t kPortAccessUs = 1;
inline constexpr int64_t kBiosCallUs = 25;   // keyboard and video BIOS
inline constexpr int64_t kTimeOfDayUs = 50;  // DOS get time

// VGA mode 3: 28.322 MHz dot clock, 900 dots a line, 449 lines a frame.
inline constexpr int64_t kFramesPer1000Seconds = 70086;  // 70.086 Hz
inline constexpr int64_t kRetraceUs = 64;                // two lines of vertical retrace

inline constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

struct Clock {
  int64_t nowUs;        // machine time since power-on
  int64_t frame;        // number of the frame now being shown
  int64_t nextFrameUs;  // when the next frame starts
  int64_t alarmUs;      // when the host wants control back, or kNever
};

extern Clock clock;

// Start of frame `n`; frame 0 starts at power-on.
constexpr int64_t FrameStartUs(int64_t n) {
  return n * 1'000'000'000 / kFramesPer1000Seconds;
}

// True while the adapter is in vertical retrace (bit 3 of port 3DAh).
bool InRetrace();

// Lets `us` microseconds of machine time pass, handing control to the host
// at every frame start and when its alarm comes due.
void Advance(int64_t us);

void ResetClock();

}  // namespace pc
