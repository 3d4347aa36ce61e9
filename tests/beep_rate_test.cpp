// The beeps that reach the sound device: the rhythm of a program's own
// beeps kept, a flood of the BIOS's full-buffer beeps held to a few a
// second however it is taken from the log, and a tone's length followed
// to its end.
#include "hosts/shared/beep_rate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hosts/window/square_wave.h"

namespace {

constexpr int64_t kMs = 1000;
constexpr int kRate = 8000;

// The 896 Hz beep of 120 ms that the BIOS logs for each key it drops.
pc::Tone Drop(int64_t atUs) {
  return pc::Tone{896, atUs, 120 * kMs};
}

// The sounding runs of the samples of `tones` from 0 to `endUs`: where each
// starts and how long it lasts, in microseconds.
struct Sounding {
  int64_t startUs, lengthUs;
};

std::vector<Sounding> Runs(const std::vector<pc::Tone>& tones, int64_t endUs) {
  const int64_t count = hosts::window::SampleAt(endUs, kRate);
  std::vector<int16_t> samples(static_cast<size_t>(count));
  hosts::window::SynthesizeSquareWave(tones, kRate, 0, samples.data(), count);
  std::vector<Sounding> runs;
  for (int64_t at = 0; at < count;) {
    if (samples[static_cast<size_t>(at)] == 0) {
      ++at;
      continue;
    }
    int64_t end = at;
    while (end < count && samples[static_cast<size_t>(end)] != 0) ++end;
    runs.push_back(Sounding{at * 1'000'000 / kRate, (end - at) * 1'000'000 / kRate});
    at = end;
  }
  return runs;
}

TEST(BeepRate, KeepsTheRhythmOfOrdinaryBeeps) {
  struct Case {
    const char* name;
    std::vector<pc::Tone> log;
  };
  const Case cases[] = {
      {"the missing file's two beeps", {{1000, 0, 100 * kMs}, {1000, 200 * kMs, 100 * kMs}}},
      {"a key too many, then Esc's tone", {Drop(5 * kMs), {400, 30 * kMs, 40 * kMs}}},
      {"a beep every 250 ms",
       {Drop(0), Drop(250 * kMs), Drop(500 * kMs), Drop(750 * kMs), Drop(1000 * kMs),
        Drop(1250 * kMs)}},
  };
  for (const Case& c : cases) {
    hosts::SoundedTones sounded;
    hosts::TakeTones(c.log, sounded);
    ASSERT_EQ(sounded.tones.size(), c.log.size()) << c.name;
    for (size_t i = 0; i < c.log.size(); ++i) {
      EXPECT_EQ(sounded.tones[i].startUs, c.log[i].startUs) << c.name;
      EXPECT_EQ(sounded.tones[i].lengthUs, c.log[i].lengthUs) << c.name;
    }
  }
}

// A paste of 600 keys, 5 ms apart, into a full buffer: a beep for each.
// Played as logged they are one buzz of three seconds; through the rate
// they are separate beeps, no more than five in any second, and after the
// flood the program's own beeps sound in their rhythm again.
TEST(BeepRate, HoldsAFloodToAFewBeepsASecond) {
  std::vector<pc::Tone> log;
  for (int key = 0; key < 600; ++key) log.push_back(Drop(key * 5 * kMs));
  ASSERT_EQ(Runs(log, 4'000 * kMs).size(), 1u);  // the fault: one long buzz
  const int64_t after = 4'000 * kMs;
  log.push_back({1000, after, 100 * kMs});
  log.push_back({1000, after + 200 * kMs, 100 * kMs});

  // Taken as the host takes it, a frame's worth of the log at a time.
  hosts::SoundedTones sounded;
  std::vector<pc::Tone> grown;
  for (const pc::Tone& tone : log) {
    grown.push_back(tone);
    if (grown.size() % 3 == 0) hosts::TakeTones(grown, sounded);
  }
  hosts::TakeTones(grown, sounded);

  const std::vector<Sounding> runs = Runs(sounded.tones, after + 1'000 * kMs);
  ASSERT_GE(runs.size(), 12u);
  for (const Sounding& run : runs) {
    const auto inSecond = std::count_if(runs.begin(), runs.end(), [&](const Sounding& other) {
      return other.startUs >= run.startUs && other.startUs < run.startUs + 1'000 * kMs;
    });
    EXPECT_LE(inSecond, 5) << "from " << run.startUs;
    EXPECT_LE(run.lengthUs, 130 * kMs) << "from " << run.startUs;  // two drops at once at most
  }
  ASSERT_GE(sounded.tones.size(), 2u);
  const pc::Tone& last = sounded.tones.back();
  const pc::Tone& before = sounded.tones[sounded.tones.size() - 2];
  EXPECT_EQ(before.startUs, after);
  EXPECT_EQ(last.startUs, after + 200 * kMs);
}

// A tone judged while it still sounds (length -1) is followed to its end;
// a log that begins anew (the PC powered on again) is judged anew.
TEST(BeepRate, FollowsAToneThatStillSounds) {
  std::vector<pc::Tone> log = {{440, 10 * kMs, -1}};
  hosts::SoundedTones sounded;
  hosts::TakeTones(log, sounded);
  ASSERT_EQ(sounded.tones.size(), 1u);
  EXPECT_EQ(sounded.tones[0].lengthUs, -1);
  log[0].lengthUs = 300 * kMs;
  log.push_back(Drop(20 * kMs));  // within the allowance: sounds
  log.push_back(Drop(30 * kMs));  // beyond it: left out
  hosts::TakeTones(log, sounded);
  ASSERT_EQ(sounded.tones.size(), 2u);
  EXPECT_EQ(sounded.tones[0].lengthUs, 300 * kMs);
  EXPECT_EQ(sounded.tones[1].startUs, 20 * kMs);

  hosts::TakeTones({{523, 0, 50 * kMs}}, sounded);
  ASSERT_EQ(sounded.tones.size(), 1u);
  EXPECT_EQ(sounded.tones[0].hz, 523);
}

// Tones by their start alone, as the terminal rings its bell for them: a
// paste's burst at one time sounds as a beep and the allowance's second,
// a stream of one a millisecond as about four a second.
TEST(BeepRate, HoldsBurstsAndStreamsToTheRate) {
  struct Case {
    const char* what;
    std::vector<int64_t> startsMs;
    int sounded;
  };
  const std::vector<int64_t> burst(2000, 5000);  // a paste's dropped keys, at one time
  std::vector<int64_t> stream;                   // ... or one a millisecond for two seconds
  for (int64_t ms = 0; ms < 2000; ++ms) stream.push_back(ms);
  const Case cases[] = {
      {"the first tone, at power-on", {0}, 1},
      {"a burst", burst, 2},
      {"a stream: two at once, then every 250 ms", stream, 9},
      {"the missing-file screen's two beeps", {1000, 1200}, 2},
      {"three close together: the third is left out", {1000, 1100, 1149, 1300}, 3},
  };
  for (const Case& c : cases) {
    int64_t dueUs = 0;
    int sounded = 0;
    for (int64_t ms : c.startsMs) sounded += hosts::BeepSounds(dueUs, ms * kMs) ? 1 : 0;
    EXPECT_EQ(sounded, c.sounded) << c.what;
  }
}

}  // namespace
