// How often a host sounds the PC's beeps: a burst of them once, tones a
// while apart each.
#include "hosts/shared/beep_pace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(BeepPace, ABurstSoundsOnceAndTonesApartEachSound) {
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
      {"a burst", burst, 1},
      {"a stream: every 150 ms", stream, 14},
      {"the missing-file screen's two beeps", {1000, 1200}, 2},
      {"closer than the gap", {1000, 1100, 1149, 1150, 1299, 1300}, 3},
  };
  for (const Case& c : cases) {
    hosts::BeepPace pace{};
    int sounded = 0;
    for (int64_t ms : c.startsMs) sounded += hosts::BeepDue(pace, {896, ms * 1000, 120'000});
    EXPECT_EQ(sounded, c.sounded) << c.what;
  }
}

}  // namespace
