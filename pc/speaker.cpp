/*
 * Logs tones in machine time; while the speaker is on, the last log entry is the open one.
 */
#include "pc/speaker.h"

#include "pc/machine_time.h"

namespace pc {

Speaker speaker;

void ResetSpeaker() {
  speaker = Speaker{};
}

void SpeakerOn(int hz) {
  if (hz < kLowestToneHz) return;
  // Closes a sounding tone before another entry hides it.
  SpeakerOff();
  speaker.log.push_back(Tone{hz, clock.nowUs, -1});
  speaker.on = true;
}

void SpeakerOff() {
  if (!speaker.on) return;
  Tone& tone = speaker.log.back();
  tone.lengthUs = clock.nowUs - tone.startUs;
  speaker.on = false;
}

void LogBeep(int hz, int64_t lengthUs) {
  SpeakerOff();
  speaker.log.push_back(Tone{hz, clock.nowUs, lengthUs});
}

}  // namespace pc
