// The real-time frame's plan, frame after frame of one run, on a fake real
// clock: the dark start, still bursts and their sleep, changes at their own
// time, a key taking back the lead, tones (at the beep rate), colours that
// no cell draws with, an alarm, and a host that still owes a frame.
#include "hosts/shared/real_time_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "hosts/shared/pacing.h"
#include "pc/adapter.h"
#include "pc/dos.h"
#include "pc/machine_time.h"
#include "pc/power.h"
#include "pc/speaker.h"
#include "pc/video_bios.h"

namespace {

constexpr int64_t kRealStartUs = 5'000'000'000;
constexpr int kLitFrame = 10;  // the frame in which the screen comes on

// Real time at which machine time reaches the start of `frame` (pacing
// anchored at the lit frame, the fake clock never behind).
int64_t RealAtFrame(int64_t frame) {
  return kRealStartUs + pc::FrameStartUs(frame) - pc::FrameStartUs(kLitFrame);
}

void SetColour5(uint8_t level) {
  pc::PortWrite(pc::kPortDacWriteIndex, 5);
  for (int i = 0; i < 3; ++i) pc::PortWrite(pc::kPortDacData, level);
}

// Powered on with the cursor parked below the screen, as the viewer parks
// it: its blink shows nowhere.
void PowerOnParked(const pc::PowerConfig& power) {
  pc::PowerOn(power);
  pc::VideoSetCursorPosition(0, pc::kRows, 0);
  hosts::frame = {};
}

struct Step {
  const char* what;
  int64_t frame;     // the frame whose plan is asked for
  int64_t realUs;    // the fake clock then
  void (*before)();  // what the PC does in the frame before it, or nothing
  bool owed;         // the host still holds back a frame
  bool dark, changed, colours;
  size_t tones;
  bool silenced;
  std::optional<int64_t> sleepUs;
};

TEST(RealTimeFrame, PlansEachFrameFromThePcsClockAndThePacingRule) {
  pc::PowerConfig power;
  power.timeOfDayUs = 12LL * 3600 * 1'000'000;  // the clock's next second is 1 s after power-on
  PowerOnParked(power);
  const auto never = std::nullopt;
  const Step steps[] = {
      {"refresh off: the dark start, no wait however far ahead", 1, kRealStartUs,
       [] { pc::VideoRefreshControl(1); }, false, true, false, false, 0, false, never},
      {"still dark", 5, kRealStartUs, nullptr, false, true, false, false, 0, false, never},
      {"refresh on: the whole screen at once, pacing from here", kLitFrame, kRealStartUs,
       [] { pc::VideoRefreshControl(0); }, false, false, true, true, 0, false, never},
      {"still: the burst runs on", kLitFrame + 1, kRealStartUs, nullptr, false, false, false, false,
       0, false, never},
      {"still, the frame before the tick: sleep until the next frame's start", 70, kRealStartUs,
       nullptr, false, false, false, false, 0, false, RealAtFrame(71) - kRealStartUs},
      {"the tick's frame, after that sleep: shown at once", 71, RealAtFrame(71),
       [] { pc::WriteCell(0, 79, '1', 0x07); }, false, false, true, false, 0, false, never},
      {"a change ahead of real time waits for its own time", 72, RealAtFrame(71),
       [] { pc::WriteCell(0, 79, '2', 0x07); }, false, false, true, false, 0, false,
       RealAtFrame(72) - RealAtFrame(71)},
      {"a tone starts: its frame waits for its own time", 74, RealAtFrame(72),
       [] { pc::SpeakerOn(440); }, false, false, false, false, 1, false,
       RealAtFrame(74) - RealAtFrame(72)},
      {"it sounds on: no still burst", 75, RealAtFrame(72), nullptr, false, false, false, false, 0,
       false, RealAtFrame(75) - RealAtFrame(72)},
      {"it ends", 76, RealAtFrame(76), [] { pc::SpeakerOff(); }, false, false, false, false, 0,
       true, never},
      {"a colour that no cell draws with changes: still", 77, RealAtFrame(76),
       [] { SetColour5(63); }, false, false, false, false, 0, false, never},
      {"a cell comes to draw with it: the colours come along", 78, RealAtFrame(76),
       [] { pc::WriteCell(5, 5, 'K', 0x15); }, false, false, true, true, 0, false,
       RealAtFrame(78) - RealAtFrame(76)},
      {"a host that owes a frame: not still", 80, RealAtFrame(76), nullptr, true, false, false,
       false, 0, false, RealAtFrame(80) - RealAtFrame(76)},
      {"an alarm before the next frame ends a still burst", 81, RealAtFrame(76),
       [] { pc::clock.alarmUs = pc::clock.nowUs + pc::FrameStartUs(1) + 100; }, false, false, false,
       false, 0, false, RealAtFrame(82) - RealAtFrame(76)},
      {"a flood of beeps (a paste into a full key buffer): only the beep rate's two", 120,
       RealAtFrame(120),
       [] {
         pc::clock.alarmUs = pc::kNever;
         for (int beep = 0; beep < 10; ++beep) {
           pc::SpeakerOn(896);
           pc::Advance(100);
           pc::SpeakerOff();
           pc::Advance(100);
         }
       },
       false, false, false, false, 2, false, never},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    pc::Advance(pc::FrameStartUs(step.frame - 1) - pc::clock.nowUs);
    if (step.before != nullptr) step.before();
    pc::Advance(pc::FrameStartUs(step.frame) - pc::clock.nowUs);
    ASSERT_EQ(pc::clock.frame, step.frame);
    const hosts::FramePlan plan = hosts::PlanFrame(step.realUs, step.owed);
    EXPECT_EQ(plan.dark, step.dark);
    EXPECT_EQ(plan.changes.Any(), step.changed);
    EXPECT_EQ(plan.changes.colours || plan.changes.whole, step.colours);
    EXPECT_EQ(plan.tones.size(), step.tones);
    EXPECT_EQ(plan.silenced, step.silenced);
    EXPECT_EQ(plan.sleepUs, step.sleepUs);
    EXPECT_EQ(hosts::SleepLeftUs(step.realUs), step.sleepUs);
  }
  pc::clock.alarmUs = pc::kNever;
}

// A key during the plan's sleep ends it and gives up the lead: the next
// frame waits for nothing, and the PC's clock stands still for the lead
// instead of running back.
TEST(RealTimeFrame, AKeyTakesBackTheLead) {
  PowerOnParked({});
  pc::Advance(pc::FrameStartUs(1) - pc::clock.nowUs);
  hosts::PlanFrame(kRealStartUs);  // lit from the start: pacing from here
  pc::Advance(pc::FrameStartUs(20) - pc::clock.nowUs);
  pc::WriteCell(0, 0, 'A', 0x07);
  pc::Advance(pc::FrameStartUs(21) - pc::clock.nowUs);
  const int64_t aheadUs = pc::FrameStartUs(21) - pc::FrameStartUs(1);
  const hosts::FramePlan change = hosts::PlanFrame(kRealStartUs);
  EXPECT_EQ(change.sleepUs, aheadUs);
  EXPECT_EQ(hosts::SleepLeftUs(kRealStartUs + 100'000), aheadUs - 100'000);

  uint16_t hour, minute, second, hundredths;
  pc::DosGetTime(hour, minute, second, hundredths);
  const int shownSecond = second;
  hosts::KeyArrived(kRealStartUs + 100'000);
  EXPECT_EQ(hosts::SleepLeftUs(kRealStartUs + 100'000), std::nullopt);
  EXPECT_EQ(hosts::AheadUs(pc::clock.nowUs, kRealStartUs + 100'000), 0);
  pc::DosGetTime(hour, minute, second, hundredths);
  EXPECT_EQ(second, shownSecond) << "the clock does not run back";

  pc::WriteCell(0, 0, 'B', 0x07);
  pc::Advance(pc::FrameStartUs(22) - pc::clock.nowUs);
  const hosts::FramePlan keyed = hosts::PlanFrame(kRealStartUs + 100'000);
  EXPECT_TRUE(keyed.changes.text);
  EXPECT_EQ(keyed.sleepUs, hosts::kVgaFrameUs)
      << "the key's effect a frame after the picture the key brought forward, no sooner";
  hosts::KeyArrived(kRealStartUs + 105'000);
  EXPECT_EQ(hosts::SleepLeftUs(kRealStartUs + 105'000), hosts::kVgaFrameUs - 5'000)
      << "another key does not bring it closer";

  // A key long after the last picture: its effect shows at once.
  pc::Advance(pc::FrameStartUs(100) - pc::clock.nowUs);
  hosts::KeyArrived(kRealStartUs + 2'000'000);
  pc::WriteCell(0, 0, 'C', 0x07);
  pc::Advance(pc::FrameStartUs(101) - pc::clock.nowUs);
  EXPECT_EQ(hosts::PlanFrame(kRealStartUs + 2'000'000).sleepUs, std::nullopt);
}

}  // namespace
