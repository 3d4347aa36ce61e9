// The speaker in the window host: its tones as a square wave
// (square_wave.h) queued to SDL's audio, kept a little behind machine time.
// The device opens, SDL's audio started for it, when the speaker first
// sounds after a rest, and closes after a second of silence; where SDL's
// audio gives no device the PC runs silent.
#pragma once

namespace hosts::window {

// The stream starts at machine time now, at the preferred rate.
void StartSound();

// Nothing shown or sounded yet: the stream moves on to machine time now.
void SkipSound();

// Queues the speaker's samples up to machine time now (the real-time
// frame's tones). The queue is kept a lead long: topped up with silence
// when it ran low, trimmed of silence when it grew long, never cut inside
// a tone or a short pause.
void QueueSound();

// True while the sound device is open.
bool SoundDeviceOpen();

// At the end: the device silenced but left open. Closing it waits for the
// audio thread's current buffer (25 ms, over 100 ms with SDL's dummy
// driver), and the process ends right after this.
void SilenceSound();

}  // namespace hosts::window
