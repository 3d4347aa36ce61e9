// The web host: the PC in a browser page, in real time. The frame goes to
// the page's canvas, keys come from the page's keydown events, the speaker
// sounds through Web Audio. Built with Emscripten and Asyncify: the program
// keeps its own stack and loop, and every frame gives the browser its turn.
//
// The page provides, on the Emscripten Module object:
//   vyxPresent(rgba)  draw a 720x400 RGBA frame (a Uint8ClampedArray)
//   vyxTone(hz, ms)   sound a square wave, for ms milliseconds or, when ms
//                     is negative, until vyxToneOff()
//   vyxToneOff()      silence
#pragma once

#include <optional>

#include "pc/power.h"

namespace hosts {

// Powers the PC on with `power`, at the local time of day, and runs
// `program` on the page. Returns its exit code, or nothing when StopWebRun
// switched the PC off first.
std::optional<int> RunWeb(void (*program)(), pc::PowerConfig power);

// Switches the PC off at its next frame (the page wants a new run).
void StopWebRun();

}  // namespace hosts
