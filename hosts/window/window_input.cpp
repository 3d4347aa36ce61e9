#include "hosts/window/window_input.h"

#include <poll.h>

#include <optional>
#include <vector>

#include "hosts/shared/document_watch.h"
#include "hosts/shared/end_signals.h"
#include "hosts/shared/pacing.h"
#include "hosts/shared/real_time_frame.h"
#include "hosts/window/chatter_off.h"
#include "hosts/window/plan_wait.h"
#include "hosts/window/window_host.h"
#include "hosts/window/window_keys.h"
#include "hosts/window/window_picture.h"
#include "hosts/window/x_display_watch.h"
#include "language/translation.h"
#include "pc/host.h"
#include "pc/keyboard.h"

namespace hosts::window {

namespace {

struct Input {
  SDL_Window* window;  // the window the events come from (not its own)
  int eventFd;         // the display connection's, to wait on; -1: SDL waits
  KeyReader keys;      // the order of key and text events
};

Input input;

// Alt+Enter. Where the desktop will not, the window stays as it is.
void ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(input.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (SDL_SetWindowFullscreen(input.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    Note(language::Tr("the window stays as it is: %s"), SDL_GetError());
  }
  RedrawPicture();
}

// The window's own events; false for one that may bring keys.
bool TakeWindowEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw pc::MachineStop{kWindowClosedStatus};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw pc::MachineStop{kWindowClosedStatus};
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        RedrawPicture();
      }
      return true;
    case SDL_RENDER_TARGETS_RESET:
      PictureTargetsLost();
      return true;
    case SDL_KEYDOWN: {
      const SDL_Keysym& sym = event.key.keysym;
      if ((sym.sym == SDLK_RETURN || sym.sym == SDLK_KP_ENTER) && (sym.mod & KMOD_LALT) != 0) {
        if (event.key.repeat == 0) ToggleFullscreen();
        input.keys.textTaken = true;
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

void HandleEvent(const SDL_Event& event) {
  if (TakeWindowEvent(event)) return;
  std::vector<pc::PcKey> keys;
  TakeKeyEvent(event, input.keys, keys);
  for (const pc::PcKey& key : keys) pc::PressKey(key);
  if (!keys.empty()) KeyArrived();  // its effect shows in the next frame, at once
}

// Sleeps until the display has something to say, an end signal comes (its
// self-pipe turns readable), the watched document's folder changes, or
// `sleepUs` pass; called right after
// HandleEvents, which leaves nothing read and not taken. On X11 this is one
// poll of the display connection, with none of SDL's own waiting: SDL wakes
// its wait by sending an event to the window over a second connection,
// which could reach the display after the window was gone, and Xlib ends
// the process for that error. An interrupted wait is over early: the loop
// looks again.
void WaitForEvents(int64_t sleepUs) {
  if (input.eventFd < 0) {
    SDL_WaitEventTimeout(nullptr, static_cast<int>((sleepUs + 999) / 1000));
    return;
  }
  pollfd ready[] = {
      {input.eventFd, POLLIN, 0}, {SignalFd(), POLLIN, 0}, {DocumentWatchFd(), POLLIN, 0}};
  const timespec timeout = PlanPollTimeout(sleepUs);
  ppoll(ready, 3, &timeout, nullptr);
}

}  // namespace

void StartInput(SDL_Window* window, int eventFd) {
  input = Input{window, eventFd, KeyReader{}};
}

void StopIfWindowLost() {
  if (!XWindowLost()) return;
  Say(language::Tr("the window is gone: another program destroyed it"));
  throw pc::MachineStop{kWindowLostStatus};
}

void HandleEvents() {
  SDL_PumpEvents();
  StopIfWindowLost();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    HandleEvent(event);
  }
}

void WaitOnPlan() {
  for (;;) {
    HandleEvents();
    StopOnEndSignal();
    TakeDocumentSave();
    const std::optional<int64_t> left = SleepLeftUs(RealTimeUs());
    if (!left) return;
    WaitForEvents(*left);
  }
}

}  // namespace hosts::window
