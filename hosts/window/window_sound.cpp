#include "hosts/window/window_sound.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hosts/shared/real_time_frame.h"
#include "hosts/window/chatter_off.h"
#include "hosts/window/square_wave.h"
#include "language/translation.h"
#include "pc/machine_time.h"
#include "pc/speaker.h"

namespace hosts::window {

namespace {

// 25 ms a device buffer: 40 wake-ups a second for the audio thread while a
// tone plays, and a whole number of milliseconds, as SDL's disk driver
// paces itself in them.
constexpr Uint16 kDeviceSamples = 1200;
// The audio queue runs this far behind machine time: a frame's burst of
// samples, a device buffer and the host's jitter.
constexpr int64_t kAudioLeadUs = 50'000;
// Queued beyond the lead by more than this (a device slower than the clock,
// a host that fell behind), silence is dropped until the queue is back:
// but never a pause between tones shorter than kPauseKeptUs, so that two
// beeps keep their rhythm.
constexpr int64_t kAudioSlackUs = 60'000;
constexpr int64_t kPauseKeptUs = 250'000;
// Silent this long in machine time, the sound device is closed and SDL's
// audio goes with it: the device's thread wakes for every buffer while it
// is open, sounding or not (SDL keeps a paused device's thread running),
// and the audio backend's own threads (ALSA's watch for new devices) wake
// while SDL's audio is started. Longer than the pause between two beeps.
constexpr int64_t kAudioRestUs = 1'000'000;

struct Sound {
  bool broken;                   // SDL's audio gave no device: the PC runs silent
  SDL_AudioDeviceID device;      // 0: closed, and SDL's audio not started
  int sampleRate;                // the device's
  int64_t nextSample;            // the first sample of the stream not yet queued
  int64_t soundedUs;             // machine time of the last sound queued
  std::vector<int16_t> samples;  // one frame's samples
};

Sound sound;

bool OpenDevice() {
  if (sound.broken) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    sound.broken = true;  // no audio: the PC runs silent
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kPreferredSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kDeviceSamples;
  sound.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (sound.device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sound.broken = true;  // no device: the PC runs silent
    return false;
  }
  sound.sampleRate = have.freq;
  SDL_PauseAudioDevice(sound.device, 0);
  return true;
}

void CloseDevice() {
  if (sound.device == 0) return;
  SDL_CloseAudioDevice(sound.device);
  sound.device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The device refused samples: it is closed, and the PC runs silent.
void Queue(const int16_t* samples, size_t count) {
  if (SDL_QueueAudio(sound.device, samples, static_cast<Uint32>(count * sizeof(int16_t))) == 0) {
    return;
  }
  Note(language::Tr("the sound device takes no samples (%s): the PC runs silent"), SDL_GetError());
  CloseDevice();
  sound.broken = true;
}

// The speaker's samples from `first` up to machine time now; false when
// there are none.
bool Synthesize(int64_t first) {
  const int64_t upTo = SampleAt(pc::clock.nowUs, sound.sampleRate);
  if (upTo <= first) return false;
  sound.samples.resize(static_cast<size_t>(upTo - first));
  SynthesizeSquareWave(frame.sounded.tones, sound.sampleRate, first, sound.samples.data(),
                       upTo - first);
  sound.nextSample = upTo;
  return true;
}

bool Silent(const std::vector<int16_t>& samples) {
  return std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; });
}

// The device opens for a tone: the samples from `first` at its rate, the
// stream starting with the tone, a lead of silence before it.
bool OpenForTone(int64_t first) {
  const int rate = sound.sampleRate;
  if (!OpenDevice()) return false;
  // The device took another rate: the same span at its rate.
  if (sound.sampleRate != rate) Synthesize(first * sound.sampleRate / rate);
  const auto tone =
      std::find_if(sound.samples.begin(), sound.samples.end(), [](int16_t s) { return s != 0; });
  sound.samples.erase(sound.samples.begin(), tone);
  return true;
}

}  // namespace

void StartSound() {
  sound = Sound{};
  sound.sampleRate = kPreferredSampleRate;
  sound.nextSample = SampleAt(pc::clock.nowUs, sound.sampleRate);
}

void SkipSound() {
  sound.nextSample = SampleAt(pc::clock.nowUs, sound.sampleRate);
}

// After kAudioRestUs of silence, once the queue has played out, the device
// closes; while it is closed silence is not queued, and a tone opens it
// again.
void QueueSound() {
  const int64_t first = sound.nextSample;
  if (!Synthesize(first)) return;
  const bool silent = Silent(sound.samples) && !pc::speaker.on;
  if (!silent) sound.soundedUs = pc::clock.nowUs;
  const bool opening = sound.device == 0;
  if (opening && (silent || !OpenForTone(first))) return;
  const int64_t queued = SDL_GetQueuedAudioSize(sound.device) / sizeof(int16_t);
  if (silent && pc::clock.nowUs - sound.soundedUs > kAudioRestUs) {  // at rest: nothing queued
    if (queued == 0) CloseDevice();
    return;
  }
  const int64_t lead = SampleAt(kAudioLeadUs, sound.sampleRate);
  if (queued < lead / 2 && (opening || sound.samples.front() == 0)) {
    const std::vector<int16_t> silence(static_cast<size_t>(lead - queued), 0);
    Queue(silence.data(), silence.size());
  } else if (queued > lead + SampleAt(kAudioSlackUs, sound.sampleRate) && silent &&
             pc::clock.nowUs - sound.soundedUs > kPauseKeptUs) {
    return;
  }
  if (sound.device != 0) Queue(sound.samples.data(), sound.samples.size());
}

bool SoundDeviceOpen() {
  return sound.device != 0;
}

void SilenceSound() {
  if (sound.device == 0) return;
  SDL_PauseAudioDevice(sound.device, 1);
  SDL_ClearQueuedAudio(sound.device);
}

}  // namespace hosts::window
