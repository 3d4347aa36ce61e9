#include "viewer/viewer_run.h"

#include "console/text_console.h"
#include "display/palette.h"
#include "display/video.h"
#include "pc/dos.h"
#include "presentation/page_view.h"
#include "presentation/screen_chrome.h"
#include "textstore/text_store.h"

namespace viewer {

uint8_t keyCode;
int16_t topLine;

namespace {

constexpr uint8_t kFirstPassKey = 32;  // a value that no rule acts on
constexpr int kExitToneHz = 400;
constexpr int kExitToneMs = 40;
constexpr int kViewerExitCode = 255;

void ShowTop() {
  presentation::ShowPage(topLine);
}

// The document served anew: read again and shown at the same top line
// while the text reaches it, else at its end as End leaves it. The screen's
// frame and the palette stay as they are.
void ReloadText() {
  textstore::ReleaseText();
  textstore::LoadText();
  if (topLine >= presentation::EndPosition()) {
    topLine = static_cast<int16_t>(presentation::LastPageTop());
    ShowTop();
    topLine = static_cast<int16_t>(topLine + 1);
  }
  ShowTop();
}

}  // namespace

void RunViewer() {
  textstore::LoadText();
  console::SetTextMode(console::kTextMode80x25);
  display::LoadScreenFont();
  display::ScreenOff();
  presentation::BuildScreen();
  topLine = 1;
  ShowTop();
  keyCode = kFirstPassKey;
  display::HideCursor();
  display::ReadPalette(display::savedPalette);
  display::BlackOut();
  display::ScreenOn();
  display::FadeIn();
  for (;;) {
    PollKey();
    if (pc::DosServedFileRenewed()) ReloadText();
    presentation::UpdateClock();
    display::HideCursor();
    ApplyKey();
    display::BlinkTick();
  }
}

void PollKey() {
  // Returns at once when no key waits, so the clock and the blink keep running.
  if (!console::KeyWaiting()) return;
  keyCode = console::ReadKeyByte();
  // An extended key arrives as a zero and then its scan code: Up comes as 0, 72 and ends as 72,
  // the same value as a capital H.
  if (keyCode == 0) keyCode = console::ReadKeyByte();
}

// Seven independent tests in a fixed order; each sees what the ones before
// it left, so End also runs the Down rule in the same pass.
void ApplyKey() {
  using presentation::EndPosition;
  using presentation::LastPageTop;
  if (keyCode == kCharEsc) ExitViewer();
  if (keyCode == kScanHome) {
    topLine = 1;
    ShowTop();
  }
  if (keyCode == kScanEnd) {
    topLine = static_cast<int16_t>(LastPageTop());
    ShowTop();
    keyCode = kScanDown;
  }
  if (keyCode == kScanUp) {
    topLine = static_cast<int16_t>(topLine - 1);
    if (topLine < 1) topLine = 1;
    ShowTop();
  }
  if (keyCode == kScanDown) {
    if (topLine <= LastPageTop()) topLine = static_cast<int16_t>(topLine + 1);
    ShowTop();
  }
  if (keyCode == kScanPgUp) {
    topLine = static_cast<int16_t>(topLine - presentation::kPageLines);
    if (topLine < 1) topLine = 1;
    ShowTop();
  }
  if (keyCode == kScanPgDn) {
    topLine = static_cast<int16_t>(topLine + presentation::kPageLines);
    if (topLine >= EndPosition()) topLine = static_cast<int16_t>(EndPosition());
    ShowTop();
  }
  keyCode = kNoKey;
}

void ExitViewer() {
  using namespace console;
  StartTone(kExitToneHz);
  Pause(kExitToneMs);
  StopTone();
  SetWindow(1, 1, kScreenColumns, kScreenRows);
  display::HideCursor();
  display::ReadPalette(display::savedPalette);
  display::FadeOut();
  SetTextMode(kTextMode80x25);
  SetBackground(kBlack);
  SetForeground(kWhite);
  ClearWindow();
  textstore::ReleaseText();
  pc::DosTerminate(kViewerExitCode);
}

}  // namespace viewer
