// The PC is a pure function of its inputs: powered on again in the same
// process, the same program under the same script ends in the same state,
// and the renderer draws the same frame.
#include "pc/power.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/headless/dump.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/script.h"
#include "pc/adapter.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine_time.h"
#include "pc/renderer.h"
#include "pc/speaker.h"
#include "pc/video_bios.h"
#include "support/fixture_files.h"

namespace {

// A program with no state of its own that uses every service of the PC:
// it reads the data file, draws it with the time of day, fades a colour,
// beeps and waits for keys, then ends with the last key as its exit code.
void TouchEverything() {
  int handle = pc::DosOpenForReading("VYX!!!.txt");
  uint8_t bytes[128];
  int got = pc::DosRead(handle, bytes, sizeof bytes);
  pc::DosClose(handle);
  uint16_t hour, minute, second, hundredths;
  for (int i = 0; i < got; ++i) {
    pc::DosGetTime(hour, minute, second, hundredths);
    pc::WriteCell(i / 80, i % 80, bytes[i], static_cast<uint8_t>(0x80 | (second & 0x7F)));
  }
  for (int level = 0; level < 64; ++level) {
    pc::PortWrite(pc::kPortDacWriteIndex, 7);
    for (int c = 0; c < 3; ++c) pc::PortWrite(pc::kPortDacData, static_cast<uint8_t>(level));
    while ((pc::PortRead(pc::kPortInputStatus1) & pc::kRetraceBit) == 0) {
    }
    while ((pc::PortRead(pc::kPortInputStatus1) & pc::kRetraceBit) != 0) {
    }
  }
  pc::SpeakerOn(440);
  pc::Advance(30'000);
  pc::SpeakerOff();
  pc::VideoSetCursorPosition(0, 12, static_cast<uint8_t>(minute));
  uint16_t key = pc::KeyboardRead();
  pc::DosWriteCharacter(static_cast<uint8_t>(key));
  uint8_t* block = pc::DosAllocate(1000);
  pc::DosTerminate(block != nullptr ? key & 0xFF : 1);
}

struct Outcome {
  int status;
  std::string dump;
  std::vector<uint8_t> frame;
};

Outcome RunOnce() {
  hosts::headless::HeadlessRun run;
  std::string error;
  EXPECT_TRUE(hosts::headless::ParseScript("wait 2000\nkey x\n", run.script, error)) << error;
  run.power.timeOfDayUs = (23 * 3600 + 59 * 60 + 59) * 1'000'000LL;
  Outcome outcome{hosts::headless::RunHeadless(run, TouchEverything),
                  hosts::headless::DumpJson(std::nullopt), std::vector<uint8_t>(pc::kFrameBytes)};
  pc::RenderFrame(outcome.frame.data());
  return outcome;
}

TEST(PowerOn, ASecondRunInTheSameProcessEndsInTheSameState) {
  testing_support::CurrentDir here(testing_support::MakeTempDir());
  testing_support::WriteBytes("vyx!!!.TXT",
                              testing_support::ReadBytes(testing_support::BundledDocumentPath()));
  const Outcome first = RunOnce();
  const Outcome second = RunOnce();
  EXPECT_EQ(first.status, 'x');
  EXPECT_EQ(first.status, second.status);
  EXPECT_EQ(first.dump, second.dump);
  EXPECT_TRUE(first.frame == second.frame);
}

}  // namespace
