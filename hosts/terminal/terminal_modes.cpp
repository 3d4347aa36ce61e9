#include "hosts/terminal/terminal_modes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <termkey.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "hosts/shared/end_signals.h"
#include "hosts/shared/pacing.h"
#include "hosts/shared/real_time_frame.h"
#include "hosts/terminal/terminal_bytes.h"
#include "hosts/terminal/terminal_host_state.h"
#include "hosts/terminal/terminal_output.h"
#include "hosts/terminal/terminal_presenting.h"
#include "hosts/terminal/terminal_probe.h"
#include "hosts/terminal/terminal_screen.h"
#include "hosts/terminal/terminal_sequences.h"
#include "hosts/terminal/terminal_undo.h"
#include "pc/adapter.h"
#include "pc/machine_time.h"

namespace hosts::terminal {

namespace {

// An answer owed on the way out is waited for about as long as the last
// one took, within these; one the start gave up on, the least of them.
constexpr int64_t kOwedAnswerMinUs = 1'000'000;
constexpr int64_t kOwedAnswerMaxUs = 5'000'000;

// The answers still owed would reach the shell after vyx, typed into the
// next command: they are waited for, and what comes with them is dropped.
// Owed are the start's rounds that it gave up on, until kOwedAnswerMinUs
// after they were asked (so a terminal that answers nothing holds up no
// way out after that), and the status requests on their way. Where the
// terminal answers device attributes, one more such request goes out after
// the rest and its answer ends the wait, since the terminal answers in order
// (requests left out by DropUnread are never answered); elsewhere the status
// answers are counted. Each is waited for half as long again as the last
// answer took, from when it was asked, within kOwedAnswerMinUs and
// kOwedAnswerMaxUs.
void TakeOwedAnswers() {
  const int64_t now = RealTimeUs();
  int attributes =
      now < terminal.attributesAskedUs + kOwedAnswerMinUs ? terminal.attributesOwed : 0;
  int64_t deadline = terminal.attributesAskedUs + kOwedAnswerMinUs;
  const int64_t wait =
      std::clamp(terminal.output.answerTookUs * 3 / 2, kOwedAnswerMinUs, kOwedAnswerMaxUs);
  if (terminal.output.questionsOwed > 0 && terminal.answersAttributes) {
    WriteAll(kAttributesQuestion);
    ++attributes;
    terminal.output.questionsOwed = 0;
    deadline = std::max(deadline, now + wait);
  } else if (terminal.output.questionsOwed > 0) {
    deadline =
        std::max(deadline, terminal.output.askedUs[terminal.output.questionsOwed - 1] + wait);
  }
  std::string got;
  for (int64_t at; !terminal.hungUp && (attributes > 0 || terminal.output.questionsOwed > 0) &&
                   (at = RealTimeUs()) < deadline;) {
    pollfd in{kInput, POLLIN, 0};
    const int ready = poll(&in, 1, static_cast<int>((deadline - at) / 1000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[256];
    const ssize_t n = read(kInput, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;  // hung up: none will come
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
    for (size_t end; attributes > 0 && (end = AttributesAnswerEnd(got)) != std::string::npos;) {
      got.erase(0, end);
      --attributes;
    }
    for (size_t found; attributes == 0 && (found = got.find(kStatusAnswer)) != std::string::npos;) {
      got.erase(0, found + std::string_view(kStatusAnswer).size());
      OldestAnswered(terminal.output);
    }
  }
  terminal.output.questionsOwed = 0;
  terminal.attributesOwed = 0;
}

// What the host set on the terminal, to be undone on the way out.
Modes ModesSet() {
  Modes modes{};
  modes.alternateScreen = !terminal.keepScreen && !terminal.type.screenEnter.empty();
  modes.screenLeave = terminal.type.screenLeave;
  modes.keypadLocal = terminal.type.keypadLocal;
  modes.palette = terminal.style.palette;
  modes.paletteRead = terminal.paletteRead;
  std::copy_n(terminal.savedPalette, kPaletteEntries, modes.savedPalette);
  return modes;
}

// Async-signal-safe: the bytes were made beforehand, and write and
// tcsetattr may be called from a handler. The handler that was there before
// (the default, or a sanitizer's) then takes the signal.
void OnCrash(int signal) {
  if (terminal.active) {
    // Blocking again, so that all of it is written; CAN ends a sequence
    // that a frame on its way was cut in.
    if (terminal.outputFlags >= 0) fcntl(kOutput, F_SETFL, terminal.outputFlags);
    ssize_t ignored = write(kOutput, kCancel, 1);
    ignored = write(kOutput, terminal.crashBytes, terminal.crashLength);
    (void)ignored;
    tcsetattr(kInput, TCSANOW, &terminal.original);
  }
  for (int i = 0; i < kCrashes; ++i) {
    if (kCrashSignals[i] == signal) sigaction(signal, &terminal.previousCrash[i], nullptr);
  }
  raise(signal);
}

}  // namespace

void EnterTerminal() {
  termios raw = terminal.original;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);  // ISIG stays for Ctrl-Z
  raw.c_cc[VINTR] = _POSIX_VDISABLE;  // Ctrl-C arrives as a key: the break key
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(kInput, TCSANOW, &raw);
  // The keypad goes to application mode: in numeric mode some terminals
  // (zutty), and tmux and GNU screen for a pane in that mode, send its keys
  // as digits even with NumLock off; in application mode every terminal
  // sends each its own code, or the main block's key's.
  if (!terminal.active) {
    termkey_start(terminal.keys);
    terminal.outputFlags = fcntl(kOutput, F_GETFL);
  }
  terminal.active = true;
  if (terminal.outputFlags >= 0) fcntl(kOutput, F_SETFL, terminal.outputFlags | O_NONBLOCK);
  terminal.output.questionsOwed = 0;
  terminal.lastFrameSent = false;
  WriteAll((terminal.keepScreen ? "" : terminal.type.screenEnter) + terminal.type.keypadTransmit +
           kHideCursor);
  terminal.state.cursorVisible = false;
  ReadSize();
}

// Gives the terminal back as it was: the screen from before vyx, or with
// --keep-screen the screen left as shown, with the cursor at the start of a
// line where a prompt belongs: at the PC's cursor, or on the next line when
// that is not at a line start (behind the missing-file prompt), or below the
// screen when the cursor is parked.
void LeaveTerminal() {
  if (!terminal.active) return;
  const Modes modes = ModesSet();
  const bool alternate = modes.alternateScreen;
  // Where the screen stays, what it shows is kept (with the frame cut where
  // it was cut) unless the last frame draws it.
  if (alternate) {
    DropUnread();
  } else {
    DropUnsent(terminal.output);
  }
  if (terminal.outputFlags >= 0) fcntl(kOutput, F_SETFL, terminal.outputFlags);
  terminal.state.pen.regionTop = terminal.state.pen.regionBottom = 0;
  const Screen& shown = terminal.state.screen;
  Kept kept;
  if (terminal.style.palette != Palette::kNone && !alternate && terminal.state.known &&
      !terminal.tooSmall && !terminal.noticeShown) {
    // What stays is drawn again in direct colours before the palette goes back.
    Style direct = terminal.style;
    direct.palette = Palette::kNone;
    direct.colours = terminal.type.colours;
    State redrawn = terminal.state;
    redrawn.known = false;
    AppendFrame(ScreenOfAdapter(pc::adapter, pc::clock.frame, direct), direct, redrawn,
                kept.picture);
    kept.picture += kDefaultColours;
  }
  if (terminal.tooSmall || terminal.noticeShown) {
    kept.cursor = std::string(kHome) + "\r\n";
  } else if (terminal.state.known && shown.cursorShown) {
    AppendCursorPosition(kept.cursor, shown.cursorRow, shown.cursorColumn);
    if (shown.cursorColumn > 0) kept.cursor += "\r\n";
  } else {
    AppendCursorPosition(kept.cursor, terminal.style.rows - 1, 0);
    kept.cursor += "\r\n";
  }
  WriteAll(UndoModes(modes, kept));
  TakeOwedAnswers();
  termkey_stop(terminal.keys);
  tcsetattr(kInput, TCSADRAIN, &terminal.original);
  terminal.active = false;
}

// The crash signals' bytes: the cursor is not known then, and stays where
// it stands on a screen that stays.
void PrepareCrashBytes() {
  const std::string bytes = UndoModes(ModesSet(), Kept{});
  terminal.crashLength = std::min(bytes.size(), sizeof terminal.crashBytes);
  std::memcpy(terminal.crashBytes, bytes.data(), terminal.crashLength);
}

// The end signals and the host's own through the one mechanism of them
// all; the crash signals by a handler of the host's.
void InstallSignals() {
  for (int i = 0; i < kCrashes; ++i) {
    struct sigaction action {};
    action.sa_handler = OnCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NODEFER;  // raised again from the handler
    sigaction(kCrashSignals[i], &action, &terminal.previousCrash[i]);
  }
}

void RemoveSignals() {
  ReleaseRealTimeRun();
  for (int i = 0; i < kCrashes; ++i) {
    sigaction(kCrashSignals[i], &terminal.previousCrash[i], nullptr);
  }
}

// Ctrl-Z: the terminal goes back to the shell until SIGCONT. (In an orphaned
// process group the stop does not happen, and the run just goes on.)
void Suspend() {
  LeaveTerminal();
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);  // the process stops here
  CatchSignalAgain(SIGTSTP);
  EnterTerminal();
}

}  // namespace hosts::terminal
