// Real-time pacing, shared by the hosts that show the PC to a person
// (window, terminal, web): machine time anchored to the host's monotonic
// clock.
//
// The PC runs in bursts: a frame's work takes a small part of the frame's
// time. At each frame start the host asks how far machine time is ahead of
// real time and, when it is more than kPaceSlackUs ahead, waits (for input,
// with a timeout) instead of spinning. When the host stalls (stopped, a slow
// terminal) and machine time falls more than kMaxBehindUs behind, the anchor
// moves: the PC skips the lost time instead of racing through it, so a fade
// or a blink never plays fast, and the PC's time of day is moved on by the
// time skipped, so its clock keeps showing the local time. Headless runs are
// not paced: their time is virtual.
//
// An idle host wakes less in bursts: while nothing new shows or sounds, the
// PC runs on, frame after frame, until it is kBurstUs ahead of real time or
// until the frame before the next event it knows of (its clock's next
// second, an alarm); the host then sleeps until real time reaches the next
// frame's start, or a key arrives, which gives up the lead and runs the
// next frame at once. A clock's tick thus shows at its own frame's time,
// and an idle viewer wakes about once a second.
//
// The dark start: from power-on, while nothing of the PC can be seen or
// heard (the program builds its screen with refresh off, or in black), the
// host runs the PC without waiting for real time, frame after frame; the
// first frame that may show something anchors pacing (StartPacing), so
// what comes into view (a fade from black) runs at its true pace from its
// first frame. The PC's time of day is not moved back there: its clock runs
// ahead by the dark start's machine time less its real time, at most
// kDarkStartUs. After kDarkStartUs of machine time pacing starts even on a
// dark screen, so a program that pauses in the dark is still paced.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "pc/adapter.h"
#include "pc/machine_time.h"
#include "pc/speaker.h"

namespace hosts {

inline constexpr int64_t kPaceSlackUs = 1000;       // ahead by no more: run on
inline constexpr int64_t kVgaFrameUs = pc::FrameStartUs(1);  // pictures come no closer
inline constexpr int64_t kMaxBehindUs = 100'000;    // behind by more: skip ahead
inline constexpr int64_t kBurstUs = 1'000'000;      // ahead by this much while still: sleep
inline constexpr int64_t kDarkStartUs = 1'000'000;  // machine time a dark start may take at most

struct Pacing {
  int64_t anchorRealUs;     // the host's monotonic clock at the anchor
  int64_t anchorMachineUs;  // machine time at the anchor
  bool dark = false;        // the dark start goes on: the PC is not paced yet
};

extern Pacing pacing;

// The host's monotonic clock, in microseconds.
int64_t RealTimeUs();

// The local time of day now, in microseconds since midnight: what a real
// host hands the PC at power-on.
int64_t LocalTimeOfDayUs();

// Anchors machine time now to real time now (or at `realUs`).
void StartPacing();
void StartPacing(int64_t realUs);

// Pacing from power-on: the dark start, then StartPacing.
void StartDarkPacing();
void StartDarkPacing(int64_t realUs);

// True when nothing of the PC can be seen or heard: the display shows all
// black (refresh off, or every one of the 16 text colours black, which is
// all that any cell and the cursor are drawn in) and the speaker has not
// sounded since power-on.
bool Unseen(const pc::Adapter& adapter, const pc::Speaker& speaker);

// True when the dark start goes on at a frame of machine time `machineUs`
// (since power-on) on which the PC is `unseen` (Unseen).
constexpr bool DarkStartGoesOn(bool unseen, int64_t machineUs) {
  return unseen && machineUs < kDarkStartUs;
}

// Asked at each frame start: true while the dark start goes on (the host
// then shows nothing and does not wait, but still takes keys and signals).
// The frame that ends it starts pacing, at real time `realUs`.
bool InDarkStart();
bool InDarkStart(int64_t realUs);

// How far machine time is ahead of real time (negative: behind), after
// re-anchoring when it was behind by more than kMaxBehindUs.
int64_t AheadUs();

// The same for the given readings of the two clocks.
int64_t AheadUs(int64_t machineUs, int64_t realUs);

// Machine time now is taken as real time now (`realUs`): a host that must
// show a key's effect at once gives up the lead of a burst. The PC's time
// of day stands still for the lead (pc::HoldTimeOfDay), so its clock is
// right again after it and never runs back: a change the host was waiting
// to show at its own time (a clock's new second) shows at once, at most the
// lead early, and is not taken back. Nothing during a dark start: the PC
// does not wait then anyway.
void GiveUpLead();
void GiveUpLead(int64_t realUs);

// What the pacing rule looks at, at a frame start.
struct FrameTiming {
  int64_t aheadUs;      // AheadUs()
  bool still;           // the frame shows nothing new, and no tone starts, ends or sounds
  bool keyed;           // a key reached the PC since the last frame
  bool eventNext;       // the PC's clock ticks or an alarm comes before the next frame starts
  int64_t frameLeftUs;  // machine time until the next frame starts
  int64_t sinceShownUs = kBurstUs;  // real time since the last picture was due to be shown
};

// When a frame that shows or sounds something new is due, from now
// (negative: late): at its own time, the frame after a key at once, and
// never sooner than a VGA frame after the last picture was due, however fast
// keys come. The last picture counts at the time it was due, not the time
// it came: a late one moves no picture after it.
constexpr int64_t ChangeDueInUs(const FrameTiming& t) {
  const int64_t ownUs = t.keyed ? 0 : t.aheadUs;
  return std::max(ownUs, kVgaFrameUs - t.sinceShownUs);
}

// The one pacing rule of every real-time host, at a frame start: how long
// the host may sleep before it shows the frame, or nothing (run on). A
// frame that shows or sounds something new waits until it is due
// (ChangeDueInUs); still frames run on in a burst until it is kBurstUs
// ahead or the next event is due in the frame that follows, and the host
// then sleeps until real time reaches the next frame's start; a key ends a
// burst.
constexpr std::optional<int64_t> FrameSleepUs(const FrameTiming& t) {
  if (!t.still) {
    const int64_t dueUs = ChangeDueInUs(t);
    return dueUs > kPaceSlackUs ? std::optional<int64_t>(dueUs) : std::nullopt;
  }
  if (t.keyed || (t.aheadUs < kBurstUs && !t.eventNext)) return std::nullopt;
  const int64_t untilNextFrame = t.aheadUs + t.frameLeftUs;
  return untilNextFrame > 0 ? std::optional<int64_t>(untilNextFrame) : std::nullopt;
}

}  // namespace hosts
