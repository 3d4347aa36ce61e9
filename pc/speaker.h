// The PC speaker, driven by PIT channel 2 (divisor 1193182 / hz).
// Modelled: tone on at a frequency, tone off, and a log of every tone with
// its start and length in machine time. Frequencies of 18 Hz or below give
// a divisor past 16 bits and are not played.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

inline constexpr int kLowestToneHz = 19;

struct Tone {
  int hz;
  int64_t startUs;
  int64_t lengthUs;  // -1 while the tone still sounds
};

struct Speaker {
  std::vector<Tone> log;
  bool on;
};

extern Speaker speaker;

void ResetSpeaker();
void SpeakerOn(int hz);
void SpeakerOff();
// A beep of the BIOS itself, of a fixed length, that takes no program time.
void LogBeep(int hz, int64_t lengthUs);

}  // namespace pc
