// The real-time frame, one for every host that shows the PC to a person
// (window, terminal, web): at each frame start the host asks it for a plan
// and does what the plan says, nothing else of the frame's protocol.
//
// The frame owns the dark start, the question of what changed (less a
// change of colours that no cell draws with), the speaker's log as far as
// it was handed out, the key's effect on the PC's lead, and the end
// signals; it decides from the PC's clock and the one pacing rule
// (FrameSleepUs) how long the host may sleep. A host presents the changes,
// plays the new tones, and waits on its own descriptors for at most
// SleepLeftUs, telling the frame when a key reached the PC (KeyArrived).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "hosts/shared/beep_rate.h"
#include "hosts/shared/pc_run.h"
#include "pc/host.h"
#include "pc/power.h"
#include "pc/screen_changes.h"
#include "pc/speaker.h"

namespace hosts {

struct FramePlan {
  bool dark;                        // the dark start: nothing to show, no wait
  pc::ScreenChanges changes;        // what to present (colours: only ones a cell draws with)
  std::span<const pc::Tone> tones;  // tones started since the last plan that sound at the beep
                                    // rate (the last may still sound)
  bool silenced;                    // a tone handed out to sound on has ended
  std::optional<int64_t> sleepUs;   // the most the host may sleep before presenting; none: run on
};

// What the frame keeps between plans.
struct RealTimeFrame {
  bool started;                        // the dark start began, at the first plan
  pc::ScreenSeen seen;                 // the adapter state of the last plan
  uint32_t shownColours[16];           // the text colours of the last plan that had any to show
  SoundedTones sounded;                // the speaker's tones that sound, as far as handed out
  bool sounding;                       // the last of them sounds until the speaker goes off
  bool keyed;                          // a key reached the PC since the last plan
  int64_t plannedRealUs;               // real time when the last plan was made
  std::optional<int64_t> sleepUs;      // its sleep; none once a key arrived
  std::optional<int64_t> shownRealUs;  // real time the last picture was due to be shown
  int64_t earliestRealUs;              // a VGA frame after the one before the last plan's
  bool shows;                          // the last plan has a picture to show
};

extern RealTimeFrame frame;

// The run of the PC for a real-time host (RunPc): the frame anew, the end
// signals and `alsoTaken` (hosts/shared/end_signals.h) caught while it runs,
// the dark start from the first plan. The signals stay caught until
// ReleaseRealTimeRun, which the host calls once it has given back what it
// took (terminal modes, the window), on every way out.
PcRun RunRealTimePc(pc::Host& host, const pc::PowerConfig& power, void (*program)(),
                    std::span<const int> alsoTaken = {});
void ReleaseRealTimeRun();

// The plan for the frame starting now, at real time `realUs`. `owed` when
// the host still holds back something it was handed (a frame it could not
// yet send): the frame is then not still. Throws pc::MachineStop for an end
// signal caught.
FramePlan PlanFrame(int64_t realUs, bool owed = false);
FramePlan PlanFrame(bool owed = false);

// What the run left after its last plan (the screen as the program left
// it, its last tones), with no wait.
FramePlan FinalPlan();

// A key reached the PC at real time `realUs`: the lead is given up, the
// plan's sleep is over (or, when its picture would come less than a VGA
// frame after the one before, ends then), and the next plan waits for
// nothing but that frame's time.
void KeyArrived(int64_t realUs);
void KeyArrived();

// What is left of the last plan's sleep at real time `realUs`; none when it
// is over or a key ended it.
std::optional<int64_t> SleepLeftUs(int64_t realUs);

// Throws pc::MachineStop when an end signal was caught (for a host that
// looks between plans: a long load, a wait).
void StopOnEndSignal();

}  // namespace hosts
