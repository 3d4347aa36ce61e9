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
// An idle host wakes less in bursts: the PC runs on, frame after frame,
// until it is kBurstUs ahead of real time (a frame start is where this is
// looked at, so it ends under kBurstUs + a frame ahead); the host then shows
// the frame and sleeps until real time is kLagUs past machine time, or a key
// arrives, which runs the next burst at once. Every change is so shown
// within kBurstUs + a frame before, or kLagUs after, its machine time, and
// the host wakes about 1 / (kBurstUs + kLagUs + half a frame) times a second.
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

#include "pc/adapter.h"
#include "pc/speaker.h"

namespace hosts {

inline constexpr int64_t kPaceSlackUs = 1000;       // ahead by no more: run on
inline constexpr int64_t kMaxBehindUs = 100'000;    // behind by more: skip ahead
inline constexpr int64_t kBurstUs = 40'000;         // ahead by this much: show, then sleep
inline constexpr int64_t kLagUs = 5'000;            // sleep until real time is this far past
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

// Anchors machine time now to real time now.
void StartPacing();

// Pacing from power-on: the dark start, then StartPacing.
void StartDarkPacing();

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
// The frame that ends it starts pacing.
bool InDarkStart();

// How far machine time is ahead of real time (negative: behind), after
// re-anchoring when it was behind by more than kMaxBehindUs.
int64_t AheadUs();

// The same for the given readings of the two clocks.
int64_t AheadUs(int64_t machineUs, int64_t realUs);

// Machine time now is taken as real time now: a host that must show a key's
// effect at once gives up the lead of a burst. The PC's time of day stands
// still for the lead (pc::HoldTimeOfDay), so its clock is right again after
// it and never runs back: a change the host was waiting to show at its own
// time (a clock's new second) shows at once, at most the lead early, and is
// not taken back. Nothing during a dark start: the PC does not wait then
// anyway.
void GiveUpLead();

// How long to sleep before the next burst (0: it is due now).
constexpr int64_t SleepBeforeBurstUs(int64_t aheadUs) {
  return aheadUs + kLagUs > 0 ? aheadUs + kLagUs : 0;
}

inline constexpr int64_t kRunOn = -1;  // FrameSleepUs: no sleep, the PC runs on

// How far a host lets the PC run ahead in a still burst, and how long past
// its end it then sleeps: kBurstUs and kLagUs unless a host's wakeups cost
// more than a change shown a little later (the window, the page).
struct Burst {
  int64_t aheadUs = kBurstUs;
  int64_t lagUs = kLagUs;
};

// The pacing decision of every real-time host, at a frame start: how long
// to sleep before the frame is shown, or kRunOn. `aheadUs` is AheadUs();
// `still` when the frame shows nothing new and no tone starts, ends or
// sounds; `keyed` when a key reached the PC since the last frame. A frame
// that shows or sounds something new waits for its own time; the frame
// after a key, whose effect it shows, waits for nothing; still frames run
// on in a burst until it is `burst.aheadUs` ahead, and the host then sleeps
// until real time is `burst.lagUs` past machine time (a key ends that sleep
// at once).
constexpr int64_t FrameSleepUs(int64_t aheadUs, bool still, bool keyed, Burst burst = {}) {
  if (keyed) return kRunOn;
  if (still) return aheadUs >= burst.aheadUs ? std::max<int64_t>(aheadUs + burst.lagUs, 0) : kRunOn;
  return aheadUs > kPaceSlackUs ? aheadUs : kRunOn;
}

}  // namespace hosts
