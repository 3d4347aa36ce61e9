// The dark start of the real-time hosts: while nothing of the PC can be
// seen or heard since power-on, it runs without waiting for real time; the
// first frame that may show something, or the end of the dark start's
// machine time, starts pacing there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "hosts/shared/pacing.h"
#include "pc/adapter.h"
#include "pc/dos.h"
#include "pc/machine_time.h"
#include "pc/power.h"
#include "pc/speaker.h"
#include "pc/video_bios.h"

namespace {

// Every DAC entry black, written through the ports as a program does.
void BlackDac() {
  pc::PortWrite(pc::kPortDacWriteIndex, 0);
  for (int i = 0; i < 256 * 3; ++i) pc::PortWrite(pc::kPortDacData, 0);
}

void ScreenOff() {
  pc::VideoRefreshControl(1);
}

TEST(DarkStart, UnseenWhileTheDisplayShowsAllBlackAndNothingSounded) {
  struct Case {
    const char* what;
    void (*make)();
    bool unseen;
  };
  const Case cases[] = {
      {"the BIOS's screen after power-on", [] {}, false},
      {"refresh off", ScreenOff, true},
      {"refresh off, the colours black", [] { ScreenOff(), BlackDac(); }, true},
      {"refresh on, every colour black", BlackDac, true},
      {"refresh on, black but for the faintest step of one colour",
       [] {
         BlackDac();
         pc::PortWrite(pc::kPortDacWriteIndex, 63);  // text colour 15
         pc::PortWrite(pc::kPortDacData, 1);
       },
       false},
      {"refresh on, a PEL mask that makes every colour entry 0",
       [] {
         BlackDac();
         pc::PortWrite(pc::kPortDacWriteIndex, 7);
         for (int i = 0; i < 3; ++i) pc::PortWrite(pc::kPortDacData, 42);
         pc::PortWrite(pc::kPortPelMask, 0);
       },
       true},
      {"refresh off, a tone", [] { ScreenOff(), pc::SpeakerOn(400); }, false},
      {"refresh off, a tone that has ended",
       [] {
         ScreenOff();
         pc::SpeakerOn(400);
         pc::SpeakerOff();
       },
       false},
  };
  for (const Case& c : cases) {
    pc::PowerOn({});
    c.make();
    EXPECT_EQ(hosts::Unseen(pc::adapter, pc::speaker), c.unseen) << c.what;
  }
}

TEST(DarkStart, GoesOnWhileUnseenUpToItsMachineTime) {
  struct Case {
    bool unseen;
    int64_t machineUs;
    bool goesOn;
  };
  const Case cases[] = {
      {true, 14'268, true},
      {true, hosts::kDarkStartUs - 1, true},
      {true, hosts::kDarkStartUs, false},
      {false, 14'268, false},
      {false, hosts::kDarkStartUs - 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::DarkStartGoesOn(c.unseen, c.machineUs), c.goesOn)
        << c.unseen << " at " << c.machineUs;
  }
}

// The first frame that may show something anchors pacing there: what comes
// into view is paced from its first frame, and the PC's clock is not moved
// back. A dark start once over does not come back.
TEST(DarkStart, TheFirstLitFrameStartsPacingThere) {
  pc::PowerOn({});
  hosts::StartDarkPacing();
  ScreenOff();
  const int64_t timeOfDayUs = pc::dos.timeOfDayAtPowerOnUs;
  pc::Advance(400'000);  // far ahead of real time: the PC does not wait
  EXPECT_TRUE(hosts::InDarkStart());
  hosts::GiveUpLead();  // a key in the dark: there is no lead to give up
  EXPECT_TRUE(hosts::InDarkStart());
  EXPECT_EQ(pc::dos.timeOfDayAtPowerOnUs, timeOfDayUs);

  pc::VideoRefreshControl(0);
  EXPECT_FALSE(hosts::InDarkStart());
  EXPECT_LE(std::abs(hosts::AheadUs()), 2'000);
  EXPECT_EQ(pc::dos.timeOfDayAtPowerOnUs, timeOfDayUs);
  ScreenOff();
  pc::Advance(100'000);
  EXPECT_FALSE(hosts::InDarkStart());
  EXPECT_GT(hosts::AheadUs(), 90'000);  // paced: the PC now waits for real time
}

// A program that keeps the screen dark and pauses is paced after the dark
// start's machine time, from there.
TEST(DarkStart, EndsAfterItsMachineTimeOnADarkScreen) {
  pc::PowerOn({});
  hosts::StartDarkPacing();
  ScreenOff();
  pc::Advance(hosts::kDarkStartUs - 1 - pc::clock.nowUs);
  EXPECT_TRUE(hosts::InDarkStart());
  pc::Advance(1);
  EXPECT_FALSE(hosts::InDarkStart());
  EXPECT_LE(std::abs(hosts::AheadUs()), 2'000);
}

// A host that paces from the start (StartPacing) has no dark start.
TEST(DarkStart, NoneWithoutStartDarkPacing) {
  pc::PowerOn({});
  hosts::StartPacing();
  ScreenOff();
  EXPECT_FALSE(hosts::InDarkStart());
}

}  // namespace
