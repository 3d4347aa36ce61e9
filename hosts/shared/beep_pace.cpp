#include "hosts/shared/beep_pace.h"

namespace hosts {

bool BeepDue(BeepPace& pace, const pc::Tone& tone) {
  if (pace.sounded && tone.startUs - pace.lastSoundedUs < kBeepGapUs) return false;
  pace.sounded = true;
  pace.lastSoundedUs = tone.startUs;
  return true;
}

}  // namespace hosts
