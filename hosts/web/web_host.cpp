#include "hosts/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "hosts/shared/pacing.h"
#include "hosts/shared/pc_run.h"
#include "hosts/shared/real_time_frame.h"
#include "hosts/shared/text_copy.h"
#include "hosts/web/web_keys.h"
#include "hosts/web/web_pacing.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "pc/keys.h"
#include "pc/machine_time.h"
#include "pc/renderer.h"
#include "pc/screen_changes.h"
#include "pc/speaker.h"

namespace hosts::web {

namespace {

constexpr int kStoppedStatus = -1;  // never reported: the page asked for the stop
constexpr int kRowBytes = pc::kFrameWidth * 4;
constexpr int kRgbRowBytes = pc::kFrameWidth * 3;
constexpr int kLinesPerRow = pc::kFrameHeight / pc::kRows;  // of each text row

// clang-format off
EM_JS(void, JsPresent, (const uint8_t* rgba, int length, int firstRow, int rows), {
  Module['vyxPresent'](new Uint8ClampedArray(HEAPU8.buffer, rgba, length), firstRow, rows);
});
EM_JS(void, JsTone, (int hz, double ms), { Module['vyxTone'](hz, ms); });
EM_JS(void, JsToneOff, (), { Module['vyxToneOff'](); });
EM_JS(void, JsText, (const char* rows, const char* announced), {
  Module['vyxText'](UTF8ToString(rows), UTF8ToString(announced));
});
// Sleeps for `ms`, or until JsWake.
EM_ASYNC_JS(void, JsSleep, (int ms), {
  await new Promise((resolve) => {
    const timer = setTimeout(wake, ms);
    function wake() {
      clearTimeout(timer);
      Module['vyxWake'] = null;
      resolve();
    }
    Module['vyxWake'] = wake;
  });
});
EM_JS(void, JsWake, (), { if (Module['vyxWake']) Module['vyxWake'](); });
// clang-format on

struct Web {
  uint8_t rgb[pc::kFrameHeight][kRgbRowBytes];       // the renderer's frame
  uint8_t shownRgb[pc::kFrameHeight][kRgbRowBytes];  // the picture on the canvas
  uint8_t shown[pc::kFrameHeight][kRowBytes];        // the same as RGBA
  bool drawn;                                        // the canvas shows this run's picture
  pc::Cell drawnText[pc::kRows][pc::kColumns];       // the text memory `rgb` was drawn from
  int firstRow, lastRow;                             // the rows of `rgb` that differ from it
  ScreenRows rows;                                   // the text copy the page holds
  RowFlags ticking;                                  // its rows that updates in place changed
  int64_t textCopiedUs;                              // machine time it was made
  bool textWaits;                                    // an update in place is not in it yet
  bool broken;                                       // Ctrl-Break reached the PC in this run
  bool stopWanted;                                   // StopWebRun was called
  int64_t lastYieldUs;                               // when the browser last had its turn
};

Web web;

// Whether row `row` of the frame is the one on the canvas, compared 8 bytes
// at a time (the C library's memcmp goes byte by byte here).
bool RowShown(int row) {
  static_assert(kRgbRowBytes % 8 == 0);
  for (int x = 0; x < kRgbRowBytes; x += 8) {
    uint64_t now, shown;
    std::memcpy(&now, &web.rgb[row][x], 8);
    std::memcpy(&shown, &web.shownRgb[row][x], 8);
    if (now != shown) return false;
  }
  return true;
}

bool TextRowDrawn(int row) {
  return std::memcmp(pc::adapter.text[row], web.drawnText[row], sizeof web.drawnText[row]) == 0;
}

// Renders the frame the display shows now; true when its picture differs
// from the one on the canvas (a blinking colour that no cell uses: it does
// not). After `changes` of text memory alone only the text rows that changed
// are drawn anew, and compared: a clock's tick is one row of 25. The rows
// left are as drawn, in colours that differ, if at all, in ones they do not
// use (the frame's plan counts no others).
bool NewPicture(pc::ScreenChanges changes) {
  changes.text = false;
  int first = 0, end = pc::kRows;
  if (web.drawn && !changes.Any()) {
    while (first < end && TextRowDrawn(first)) ++first;
    while (end > first && TextRowDrawn(end - 1)) --end;
    if (first == end) return false;
  }
  pc::RenderFrameLines(&web.rgb[first * kLinesPerRow][0], first * kLinesPerRow, end * kLinesPerRow);
  std::memcpy(web.drawnText[first], pc::adapter.text[first],
              static_cast<size_t>(end - first) * sizeof web.drawnText[0]);
  web.firstRow = first * kLinesPerRow;
  web.lastRow = end * kLinesPerRow - 1;
  if (!web.drawn) return true;
  while (web.firstRow <= web.lastRow && RowShown(web.firstRow)) ++web.firstRow;
  if (web.firstRow > web.lastRow) return false;  // the canvas's picture
  while (RowShown(web.lastRow)) --web.lastRow;
  return true;
}

// Draws the new picture on the canvas, the rows that changed only.
void ShowPicture() {
  for (int row = web.firstRow; row <= web.lastRow; ++row) {
    std::memcpy(web.shownRgb[row], web.rgb[row], kRgbRowBytes);
    const uint8_t* from = web.rgb[row];
    for (int x = 0; x < kRowBytes; x += 4, from += 3) {
      web.shown[row][x] = from[0];
      web.shown[row][x + 1] = from[1];
      web.shown[row][x + 2] = from[2];
      web.shown[row][x + 3] = 0xFF;
    }
  }
  web.drawn = true;
  JsPresent(&web.shown[0][0], static_cast<int>(sizeof web.shown), web.firstRow,
            web.lastRow - web.firstRow + 1);
}

// Tones are handed to the page as they start; one that started and ended
// between two frames (a short beep) with its length.
void PlayTones(const FramePlan& plan) {
  for (const pc::Tone& tone : plan.tones) {
    JsTone(tone.hz, tone.lengthUs < 0 ? -1.0 : static_cast<double>(tone.lengthUs) / 1000.0);
  }
  if (plan.silenced) JsToneOff();
}

// Hands the page the screen's text when it changed, with what to announce.
// With `inTurn` an update in place waits for its turn (CopyDue); without,
// every change is handed over (the screen a run left).
void ShowText(bool inTurn) {
  ScreenRows rows = ScreenRowsOf(pc::adapter);
  NoteTickingRows(web.rows, rows, web.ticking);
  const bool due =
      inTurn ? CopyDue(web.rows, rows, pc::clock.nowUs - web.textCopiedUs) : rows != web.rows;
  web.textWaits = !due && rows != web.rows;
  if (!due) return;
  std::string all;
  for (const std::string& row : rows) all += SpokenRow(row) + "\n";
  all.pop_back();
  JsText(all.c_str(), AnnouncedLines(web.rows, rows, web.ticking).c_str());
  web.rows = std::move(rows);
  web.textCopiedUs = pc::clock.nowUs;
}

// The key goes to the PC at once (the browser calls between frames, while
// the PC sleeps in Frame), and its effect shows in the next frame.
void Deliver(pc::PcKey key) {
  pc::PressKey(key);
  web.broken = web.broken || key.isBreak;
  KeyArrived();
  JsWake();
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  std::optional<WebKey> key = WebKeyOf(
      {event->key, event->code, event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0});
  if (!key) return EM_FALSE;
  Deliver(key->key);
  return key->keep ? EM_TRUE : EM_FALSE;
}

// Sleeps what is left of the plan's sleep, counted from when it was made,
// in whole milliseconds (setTimeout's); or gives the browser its turn when
// the PC has run on too long.
void SleepOnPlan(int64_t plannedUs) {
  if (!SleepLeftUs(plannedUs)) {
    if (BrowserTurnDue(plannedUs - web.lastYieldUs)) WebSleep(0);
    return;
  }
  for (std::optional<int64_t> left; !web.stopWanted && (left = SleepLeftUs(RealTimeUs()));) {
    WebSleep(SleepMs(*left));
  }
}

struct WebHost final : pc::Host {
  void Start() override {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKeyDown);
    web.lastYieldUs = RealTimeUs();
  }
  // The frame's plan says what to draw and play, and how long to sleep
  // first (hosts/shared/real_time_frame.h).
  void Frame() override {
    if (web.stopWanted) throw pc::MachineStop{kStoppedStatus};
    const int64_t nowUs = RealTimeUs();  // one clock read a frame: each goes out to JavaScript
    const FramePlan plan = PlanFrame(nowUs);
    if (plan.dark) return SleepOnPlan(nowUs);
    // A run's first changes are whole.
    const bool changed = plan.changes.Any() && NewPicture(plan.changes);
    const bool copyText = plan.changes.text || plan.changes.font || plan.changes.whole ||
                          (web.textWaits && InPlaceTurnCame(pc::clock.nowUs - web.textCopiedUs));
    SleepOnPlan(nowUs);
    if (changed) ShowPicture();
    if (copyText) ShowText(true);
    PlayTones(plan);
  }
};

}  // namespace

std::optional<int> RunWeb(void (*program)(), pc::PowerConfig power) {
  web.drawn = false;  // the first picture is drawn whole
  web.stopWanted = web.broken = false;
  web.rows = {};  // the page's text copy is told the whole screen anew
  web.ticking = {};
  web.textCopiedUs = 0;
  web.textWaits = false;
  power.timeOfDayUs = LocalTimeOfDayUs();
  WebHost host;
  const std::optional<int> exitCode = RunRealTimePc(host, power, program).exitCode;
  ReleaseRealTimeRun();
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  const FramePlan last = FinalPlan();
  if (exitCode && last.changes.Any() && NewPicture(last.changes))
    ShowPicture();                // the screen as left
  if (exitCode) ShowText(false);  // the screen as left, whatever changed
  PlayTones(last);                // the speaker is off now
  return exitCode;
}

bool WebRunBroken() {
  return web.broken;
}

bool PressNamedKey(std::string_view name) {
  for (const pc::NamedKey& named : pc::kNamedKeys) {
    if (named.name != name) continue;
    if (pc::host != nullptr) Deliver({false, named.word});
    return true;
  }
  return false;
}

void StopWebRun() {
  web.stopWanted = true;
  JsWake();
}

void WebSleep(int ms) {
  JsSleep(ms);
  web.lastYieldUs = RealTimeUs();
}

void WebWake() {
  JsWake();
}

}  // namespace hosts::web
