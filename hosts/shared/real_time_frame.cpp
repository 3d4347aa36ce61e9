#include "hosts/shared/real_time_frame.h"

#include <algorithm>

#include "hosts/shared/end_signals.h"
#include "hosts/shared/pacing.h"
#include "hosts/shared/picture_change.h"
#include "pc/adapter.h"
#include "pc/dos.h"
#include "pc/machine_time.h"

namespace hosts {

RealTimeFrame frame;

namespace {

// The changes a host presents: a change of colours counts only where a cell
// draws with one that differs from the colours last handed out (the blink
// of an entry that nothing on the screen uses is none); a cell that comes
// to draw with one (a text change) brings the colours along.
pc::ScreenChanges PresentedChanges() {
  pc::ScreenChanges changes = pc::TakeScreenChanges(frame.seen);
  if (changes.whole) {
    std::copy_n(pc::adapter.colours, 16, frame.shownColours);
    return changes;
  }
  if (changes.colours || changes.text) {
    changes.colours = ShownColourChanged(frame.shownColours, pc::adapter);
    if (changes.colours) std::copy_n(pc::adapter.colours, 16, frame.shownColours);
  }
  if (!PictureMayChange(changes)) return pc::ScreenChanges{};
  return changes;
}

// True when the PC's clock reaches its next second, or the host's alarm
// comes due, before the next frame starts: the frame after this one shows it.
bool EventNext() {
  const int64_t frameLeftUs = pc::clock.nextFrameUs - pc::clock.nowUs;
  return pc::NextSecondInUs() <= frameLeftUs || pc::clock.alarmUs < pc::clock.nextFrameUs;
}

// The changes and the tones since the last plan: those of the speaker's
// log that the beep rate lets sound (BeepSounds).
void TakeNews(FramePlan& plan) {
  plan.changes = PresentedChanges();
  const size_t handed = frame.sounded.tones.size();
  TakeTones(pc::speaker.log, frame.sounded);
  plan.tones = std::span<const pc::Tone>(frame.sounded.tones)
                   .subspan(std::min(handed, frame.sounded.tones.size()));
  if (!plan.tones.empty()) frame.sounding = plan.tones.back().lengthUs < 0;
  if (frame.sounding && !pc::speaker.on) {
    plan.silenced = true;
    frame.sounding = false;
  }
}

}  // namespace

PcRun RunRealTimePc(pc::Host& host, const pc::PowerConfig& power, void (*program)(),
                    std::span<const int> alsoTaken) {
  frame = RealTimeFrame{};
  pacing.dark = true;  // a key before the first plan has no lead to give up
  CatchEndSignals(alsoTaken);
  return RunPc(host, power, program);
}

void ReleaseRealTimeRun() {
  ReleaseEndSignals();
}

void StopOnEndSignal() {
  if (int signal = EndSignalCaught(); signal != 0) throw pc::MachineStop{EndStatus(signal)};
}

FramePlan PlanFrame(int64_t realUs, bool owed) {
  StopOnEndSignal();
  if (!frame.started) {
    frame.started = true;
    StartDarkPacing(realUs);
  }
  FramePlan plan{};
  frame.plannedRealUs = realUs;
  frame.sleepUs.reset();
  if (InDarkStart(realUs)) {  // nothing to show or sound yet
    plan.dark = true;
    frame.keyed = false;
    return plan;
  }
  TakeNews(plan);
  const bool sounds = pc::speaker.on || !plan.tones.empty() || plan.silenced;
  const FrameTiming timing{AheadUs(pc::clock.nowUs, realUs),
                           !plan.changes.Any() && !sounds && !owed,
                           frame.keyed,
                           EventNext(),
                           pc::clock.nextFrameUs - pc::clock.nowUs,
                           frame.shownRealUs ? realUs - *frame.shownRealUs : kBurstUs};
  frame.keyed = false;
  plan.sleepUs = frame.sleepUs = FrameSleepUs(timing);
  frame.earliestRealUs = realUs + kVgaFrameUs - timing.sinceShownUs;
  frame.shows = plan.changes.Any();
  if (frame.shows) frame.shownRealUs = realUs + ChangeDueInUs(timing);
  return plan;
}

FramePlan FinalPlan() {
  FramePlan plan{};
  TakeNews(plan);
  return plan;
}

FramePlan PlanFrame(bool owed) {
  return PlanFrame(RealTimeUs(), owed);
}

void KeyArrived(int64_t realUs) {
  frame.keyed = true;
  if (!SleepLeftUs(realUs)) {  // the host is not waiting to show anything
    frame.sleepUs.reset();
    return GiveUpLead(realUs);
  }
  // A picture the host was waiting to show shows now, but no sooner than a
  // VGA frame after the one before it.
  const int64_t showUs = std::max(realUs, frame.earliestRealUs);
  if (showUs > realUs) {
    frame.sleepUs = showUs - frame.plannedRealUs;
  } else {
    frame.sleepUs.reset();
  }
  if (frame.shows) frame.shownRealUs = showUs;
  GiveUpLead(realUs);
}

void KeyArrived() {
  KeyArrived(RealTimeUs());
}

std::optional<int64_t> SleepLeftUs(int64_t realUs) {
  if (!frame.sleepUs) return std::nullopt;
  const int64_t left = *frame.sleepUs - (realUs - frame.plannedRealUs);
  if (left <= 0) return std::nullopt;
  return left;
}

}  // namespace hosts
