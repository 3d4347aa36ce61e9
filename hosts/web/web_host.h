// The web host: the PC in a browser page, in real time. The frame goes to
// the page's canvas, keys come from the page's keydown events, the speaker
// sounds through Web Audio. Built with Emscripten and Asyncify: the program
// keeps its own stack and loop, and the host's frames sleep to give the
// browser its turn (hosts/web/web_pacing.h says when and how long).
//
// The page provides, on the Emscripten Module object:
//   vyxPresent(rgba, firstRow, rows)  draw a 720x400 RGBA frame (a
//       Uint8ClampedArray) of which only these rows changed
//   vyxTone(hz, ms)  sound a square wave, for ms milliseconds or, when ms is
//       negative, until vyxToneOff()
//   vyxToneOff()  silence
//   vyxText(rows, announced)  the screen's 25 rows as text, one a line, and
//       the lines that came onto it to announce (hosts/text_copy.h), when
//       its text changed
#pragma once

#include <optional>
#include <string_view>

#include "pc/power.h"

namespace hosts::web {

// Powers the PC on with `power`, at the local time of day, and runs
// `program` on the page. Returns its exit code, or nothing when StopWebRun
// switched the PC off first.
std::optional<int> RunWeb(void (*program)(), pc::PowerConfig power);

// Whether the run that ended last was ended by Ctrl-Break.
bool WebRunBroken();

// Presses the key that the headless script calls `name` ("PgDn"), as the
// page's on-screen keys and swipes do; false for a name that is no key.
bool PressNamedKey(std::string_view name);

// Switches the PC off at its next frame (the page wants a new run).
void StopWebRun();

// Sleeps up to `ms` milliseconds while the browser runs; a key, StopWebRun
// or WebWake ends the sleep at once.
void WebSleep(int ms);
void WebWake();

}  // namespace hosts::web
