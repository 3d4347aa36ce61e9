#include "hosts/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "hosts/pacing.h"
#include "hosts/web_keys.h"
#include "pc/host.h"
#include "pc/keys.h"
#include "pc/renderer.h"
#include "pc/screen_changes.h"
#include "pc/speaker.h"

namespace hosts {

namespace {

constexpr int kStoppedStatus = -1;  // never reported: the page asked for the stop
constexpr int kPixels = pc::kFrameWidth * pc::kFrameHeight;
constexpr size_t kQueuedKeys = 64;  // keys between two frames; more are dropped

// clang-format off
EM_JS(void, JsPresent, (const uint8_t* rgba, int length), {
  Module['vyxPresent'](new Uint8ClampedArray(HEAPU8.buffer, rgba, length));
});
EM_JS(void, JsTone, (int hz, double ms), { Module['vyxTone'](hz, ms); });
EM_JS(void, JsToneOff, (), { Module['vyxToneOff'](); });
// clang-format on

struct Web {
  pc::ScreenSeen seen;           // the adapter state last drawn
  uint8_t rgb[pc::kFrameBytes];  // the renderer's frame
  uint8_t rgba[kPixels * 4];     // the same for the canvas
  pc::PcKey keys[kQueuedKeys];   // keys that arrived since the last frame
  size_t keyCount;
  size_t tonesPlayed;  // speaker log entries handed to the page
  bool sounding;       // the last one sounds until the speaker goes off
  bool stopWanted;     // StopWebRun was called
};

Web web;

void Present() {
  pc::RenderFrame(web.rgb);
  for (int i = 0; i < kPixels; ++i) {
    web.rgba[4 * i] = web.rgb[3 * i];
    web.rgba[4 * i + 1] = web.rgb[3 * i + 1];
    web.rgba[4 * i + 2] = web.rgb[3 * i + 2];
    web.rgba[4 * i + 3] = 0xFF;
  }
  JsPresent(web.rgba, static_cast<int>(sizeof web.rgba));
}

// Tones are handed to the page as they start; one that started and ended
// between two frames (a short beep) with its length.
void PlayTones() {
  const auto& log = pc::speaker.log;
  for (; web.tonesPlayed < log.size(); ++web.tonesPlayed) {
    const pc::Tone& tone = log[web.tonesPlayed];
    web.sounding = tone.lengthUs < 0;
    JsTone(tone.hz, web.sounding ? -1.0 : static_cast<double>(tone.lengthUs) / 1000.0);
  }
  if (web.sounding && !pc::speaker.on) {
    JsToneOff();
    web.sounding = false;
  }
}

// Called by the browser between frames, while the PC waits in Frame.
EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  std::optional<WebKey> key = WebKeyOf(
      {event->key, event->code, event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0});
  if (!key) return EM_FALSE;
  if (web.keyCount < kQueuedKeys) web.keys[web.keyCount++] = key->key;
  return key->keep ? EM_TRUE : EM_FALSE;
}

// Sleeps until real time has caught up with machine time, and at least
// gives the browser its turn: its events, its painting.
void WaitForRealTime() {
  const int64_t ahead = AheadUs();
  emscripten_sleep(ahead > kPaceSlackUs ? static_cast<unsigned>(ahead / 1000) : 0);
}

struct WebHost final : pc::Host {
  void Frame() override {
    if (web.stopWanted) throw pc::MachineStop{kStoppedStatus};
    if (pc::TakeScreenChanges(web.seen).Any()) Present();
    for (size_t i = 0; i < web.keyCount; ++i) pc::PressKey(web.keys[i]);
    web.keyCount = 0;
    PlayTones();
    WaitForRealTime();
  }
};

}  // namespace

std::optional<int> RunWeb(void (*program)(), pc::PowerConfig power) {
  web.seen = {};
  web.keyCount = web.tonesPlayed = 0;
  web.sounding = web.stopWanted = false;
  power.timeOfDayUs = LocalTimeOfDayUs();
  pc::PowerOn(power);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKeyDown);
  WebHost host;
  pc::host = &host;
  StartPacing();
  int status = 0;
  std::optional<int> exitCode = pc::RunProgram(program, status);
  pc::host = nullptr;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  if (exitCode && pc::TakeScreenChanges(web.seen).Any()) Present();  // the screen as left
  PlayTones();                                                       // the speaker is off now
  return exitCode;
}

void StopWebRun() {
  web.stopWanted = true;
}

}  // namespace hosts
