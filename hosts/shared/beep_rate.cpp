#include "hosts/shared/beep_rate.h"

#include <algorithm>

namespace hosts {

bool BeepSounds(int64_t& dueUs, int64_t startUs) {
  if (startUs < dueUs - kBeepAllowanceUs) return false;
  dueUs = std::max(dueUs, startUs) + kBeepIntervalUs;
  return true;
}

void TakeTones(const std::vector<pc::Tone>& log, SoundedTones& sounded) {
  if (log.size() < sounded.judged) sounded = SoundedTones{};  // the log began anew
  // Only the log's last tone can still sound; the one kept from it may have
  // ended since, before or after the tones that came.
  if (!sounded.tones.empty()) sounded.tones.back() = log[sounded.lastFrom];
  for (; sounded.judged < log.size(); ++sounded.judged) {
    if (!BeepSounds(sounded.dueUs, log[sounded.judged].startUs)) continue;
    sounded.tones.push_back(log[sounded.judged]);
    sounded.lastFrom = sounded.judged;
  }
}

}  // namespace hosts
