#include "hosts/terminal/terminal_host.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <termkey.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/shared/end_signals.h"
#include "hosts/shared/key_watch.h"
#include "hosts/shared/pacing.h"
#include "hosts/shared/real_time_frame.h"
#include "hosts/terminal/locale_charset.h"
#include "hosts/terminal/terminal_bytes.h"
#include "hosts/terminal/terminal_input_filter.h"
#include "hosts/terminal/terminal_key_feed.h"
#include "hosts/terminal/terminal_keys.h"
#include "hosts/terminal/terminal_output.h"
#include "hosts/terminal/terminal_probe.h"
#include "hosts/terminal/terminal_screen.h"
#include "hosts/terminal/terminal_sequences.h"
#include "hosts/terminal/terminal_type.h"
#include "hosts/terminal/terminal_undo.h"
#include "hosts/terminal/terminal_wait.h"
#include "pc/adapter.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/machine_time.h"
#include "pc/power.h"
#include "pc/screen_changes.h"
#include "pc/speaker.h"

namespace hosts::terminal {

namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;
constexpr int kEscapeWaitMs = 25;   // a lone Esc: no more bytes follow within this
constexpr int kEndKeyStatus = 255;  // Esc or Ctrl-C during a load: the program's own end
// A change of colours alone (a fade, the blink of a DAC entry) is shown at
// most every fourth frame: a fade then shows every fourth of its levels,
// which at a terminal's pace looks as smooth, for a quarter of the bytes.
constexpr int64_t kColourStepFrames = 4;
constexpr int kAnswerMs = 300;  // a terminal that has not answered by then will not
// An answer owed on the way out is waited for about as long as the last
// one took, within these; one the start gave up on, the least of them.
constexpr int64_t kOwedAnswerMinUs = 1'000'000;
constexpr int64_t kOwedAnswerMaxUs = 5'000'000;
// On a terminal that reads slowly (its answers come late) a change of
// colours alone (a fade's step, a whole screen in direct colour) is shown
// only once the colours have settled for kSettledFrames, so that a fade
// does not fill it with steps that it shows seconds late, and the way out
// owes it no answer.
constexpr int64_t kSettledFrames = 8;
// Beside the end signals, what the host takes itself: Ctrl-Z, the return
// from it, a new size.
constexpr int kTakenSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
// Signals that end the process at once (a fault, an abort, a quit): the
// terminal is given back from the handler, then the signal goes on.
constexpr int kCrashSignals[] = {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kCrashes = sizeof kCrashSignals / sizeof kCrashSignals[0];

/*** state ***/

// The PC's cursor at a frame start: where it stands, when it is shown.
struct PcCursor {
  bool shown;
  int row, column;
  bool operator==(const PcCursor&) const = default;
};

struct Terminal {
  bool active;       // raw mode, hidden cursor and keypad mode in force
  termios original;  // the modes to give back
  TermKey* keys;     // the key decoder
  struct sigaction previousCrash[kCrashes];
  char crashBytes[1024];  // what gives the terminal back, made in advance
  size_t crashLength;
  Type type;                             // what the terminal takes
  Style style;                           // colours and characters the terminal takes
  bool paletteRead;                      // savedPalette holds the terminal's entries 0-15
  Colour savedPalette[kPaletteEntries];  // as they were before vyx
  LocaleCharset charset;                 // the locale's set, outside UTF-8
  bool keepScreen;                       // the last screen stays: no alternate screen
  bool breakPressed;                     // a Ctrl-Break reached the PC
  State state;                           // what the terminal shows
  pc::ScreenChanges unshown;             // changes of the frame's plans not yet shown
  std::string frameBytes;                // one frame's output, sent in one write
  int columns, rows;                     // the terminal's size
  bool tooSmall;                         // the size notice stands in for the screen
  bool noticeShown;                      // the size notice is what the terminal shows
  size_t bellsOwed;                      // new tones of the plans not yet rung
  bool coloursPending;                   // colours changed since they were last shown
  int64_t coloursShownFrame;             // the frame they were last shown in
  int64_t escapeDeadlineUs;              // when a partial key sequence is forced; 0 none
  InputFilter inputFilter;               // what libtermkey must not see
  bool hungUp;                           // the terminal has gone
  Output output;                         // the bytes on their way to it
  int outputFlags;                       // its file status flags before vyx made it non-blocking
  int64_t coloursChangedFrame;           // the last frame whose colours were seen to change
  uint32_t shownColours[16];             // the text colours the terminal was last given
  bool answersAttributes;                // it answered the start's device attributes request
  int attributesOwed;                    // the start's rounds it had not answered when given up
  int64_t attributesAskedUs;             // when the last of them was asked
  bool ending;                           // an end key reached the PC: its last frame counts
  bool lastFrameSent;                    // the screen as the program left it went out whole
  PcCursor frameCursor;                  // the PC's cursor at the last frame start
  bool cursorWaited;  // the last frame start was not shown: its cursor had just come
};

Terminal terminal;

/*** output ***/

// Writes all of `bytes`, waiting for the terminal as long as it takes: the
// few bytes of the start and the way out.
void WriteAll(const std::string& bytes) {
  SendAndWait(terminal.output, bytes);
}

// Shown instead of the screen while the terminal is smaller than 80x25 (at
// 80x24: while no row of the screen may be left out).
void ShowSizeNotice() {
  if (terminal.noticeShown) return;
  terminal.noticeShown = true;
  terminal.state.known = false;
  std::string notice = "vyx needs a terminal of 80x25; this one is " +
                       std::to_string(terminal.columns) + "x" + std::to_string(terminal.rows) + ".";
  notice.resize(std::min<size_t>(notice.size(), static_cast<size_t>(terminal.columns)));
  Send(terminal.output, std::string(kSyncBegin) + kHideCursor + kWholeScreenRegion + kClearAll +
                            kHome + notice + kSyncEnd);
  terminal.state.cursorVisible = false;
  terminal.state.pen.regionTop = terminal.state.pen.regionBottom = 0;
}

void ReadSize() {
  winsize size{};
  if (ioctl(kOutput, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    terminal.columns = size.ws_col;
    terminal.rows = size.ws_row;
  } else {
    terminal.columns = pc::kColumns;  // size unknown: take it to fit
    terminal.rows = pc::kRows;
  }
  terminal.tooSmall = terminal.columns < pc::kColumns || terminal.rows < pc::kRows - 1;
  terminal.style.rows = std::min(terminal.rows, pc::kRows);
  terminal.state.known = false;  // redraw everything
  terminal.state.paletteKnown = false;
  terminal.noticeShown = false;
  if (terminal.tooSmall) ShowSizeNotice();
}

// The PC's screen as it is now, in `out`.
// The last frame, `last`, shows the colours as they are however they came
// where the screen stays. Colours not yet due are not shown by a frame
// that another change brings either: it draws in the colours shown before.
void AppendScreen(bool last, std::string& out) {
  pc::ScreenChanges changes = terminal.unshown;
  terminal.unshown = {};
  changes.cursorPhase = false;  // the terminal blinks its cursor itself
  terminal.coloursPending = terminal.coloursPending || changes.colours;
  if (changes.colours) terminal.coloursChangedFrame = pc::clock.frame;
  changes.colours = false;
  // With a settable palette every change is a few palette entries: all are shown.
  const bool settled = !terminal.output.readsSlowly ||
                       pc::clock.frame - terminal.coloursChangedFrame >= kSettledFrames;
  const bool coloursDue =
      terminal.coloursPending &&
      (terminal.style.palette != Palette::kNone || (last && terminal.keepScreen) ||
       (pc::clock.frame - terminal.coloursShownFrame >= kColourStepFrames && settled));
  if (!terminal.tooSmall && (changes.Any() || coloursDue || !terminal.state.known)) {
    if (coloursDue || !terminal.state.known) {
      if (terminal.coloursPending) terminal.coloursShownFrame = pc::clock.frame;
      terminal.coloursPending = false;
      std::copy_n(pc::adapter.colours, 16, terminal.shownColours);
    }
    Screen target =
        ScreenOfAdapter(pc::adapter, pc::clock.frame, terminal.style, terminal.shownColours);
    if (target.fits) {
      terminal.noticeShown = false;
      AppendFrame(target, terminal.style, terminal.state, out);
    } else {
      ShowSizeNotice();
    }
  }
}

// The PC's screen as it is now, and the bells owed, in one write.
// While the frame before is on its way none is made: the next is made once
// it has arrived, from the screen as it is then, so a slow terminal shows
// the latest screen and never a backlog of frames. After an end key, a
// terminal that is not known to keep up gets no screen but the last (the
// program's fade-out would reach it seconds late, and hold its shell up).
void Present(bool last = false) {
  if (!last && FrameOnItsWay(terminal.output)) return;
  std::string& out = terminal.frameBytes;
  out.clear();
  if (last || !terminal.ending || KeepsUp(terminal.output)) AppendScreen(last, out);
  for (; terminal.bellsOwed > 0; --terminal.bellsOwed) out += '\a';
  if (!out.empty()) SendFrame(terminal.output, out);
}

// Leaves out what the terminal has not read of the frames: what waits here
// (after the sequence or character being sent) and, unless it is known to
// keep up, what its device holds (a pseudo-terminal's queue to its reader,
// a serial line's), then CAN ends a sequence cut there. What the terminal
// shows is then unknown: the next frame draws it whole. Requests among the
// bytes left out are never answered; the way out asks once more behind
// them (TakeOwedAnswers).
void DropUnread() {
  if (terminal.lastFrameSent) return;
  const bool behind = Unsent(terminal.output) || !KeepsUp(terminal.output);
  DropUnsent(terminal.output);
  if (!behind) return;
  tcflush(kOutput, TCOFLUSH);
  WriteAll(kCancel);
  terminal.state.known = false;
  terminal.state.paletteKnown = false;
}

// The screen as the program left it, after what the terminal has not read
// yet of the frames before: it is what stays where the screen stays.
void ShowLastFrame() {
  DropUnread();
  Present(true);
  WriteAll("");
  terminal.lastFrameSent = true;
}

// After an end key only the last frame goes out to a terminal that may be
// behind: what it has not read yet is left out at once.
void NoteEndKey() {
  if (terminal.ending || !pc::EndKeyWaiting()) return;
  terminal.ending = true;
  if (!KeepsUp(terminal.output)) DropUnread();
}

/*** terminal modes ***/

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

/*** signals ***/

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

void HandleSignals() {
  if (terminal.hungUp || terminal.output.hungUp) throw pc::MachineStop{128 + SIGHUP};
  for (int signal; (signal = TakeSignal()) != 0;) {
    switch (signal) {
      case SIGWINCH:
        ReadSize();
        break;
      case SIGTSTP:
        Suspend();
        break;
      case SIGCONT:
        EnterTerminal();  // the modes again, as a shell may have changed them, and a redraw
        break;
      default:
        if (IsEndSignal(signal)) throw pc::MachineStop{EndStatus(signal)};
    }
  }
}

/*** input ***/

void DeliverKey(const TermKeyKey& key) {
  if (key.type == TERMKEY_TYPE_UNKNOWN_CSI) {  // an answer cut across two reads?
    long args[4];
    size_t count = 4;
    unsigned long command;
    if (termkey_interpret_csi(terminal.keys, &key, args, &count, &command) == TERMKEY_RES_KEY &&
        command == 'n') {
      StatusAnswered(terminal.output);
    }
    return;
  }
  std::optional<pc::PcKey> pcKey = PcKeyOf(key, terminal.style.utf8);
  if (!pcKey) return;
  pc::PressKey(*pcKey);
  KeyArrived();
  terminal.breakPressed = terminal.breakPressed || pcKey->isBreak;
}

// Hands libtermkey `bytes`, and the PC the keys it decodes.
void PushInput(std::string_view bytes) {
  std::vector<TermKeyKey> keys;
  FeedKeys(terminal.keys, bytes, keys);
  for (const TermKeyKey& key : keys) DeliverKey(key);
}

// What the terminal sent, on its way to the PC.
void TakeInput(std::string received) {
  std::string bytes;
  TakeStatusAnswers(terminal.output, received);
  FilterTerminalInput(terminal.inputFilter, received, bytes);
  PushInput(bytes);
}

// Reads what the terminal sent; the end of input (EOF, EIO) is a hang-up.
void ReadInput() {
  char buffer[4096];
  const ssize_t got = read(kInput, buffer, sizeof buffer);
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
    terminal.hungUp = true;
    return;
  }
  if (got < 0) return;
  TakeInput(std::string(buffer, static_cast<size_t>(got)));
}

// Hands the keys that have arrived to the PC. A lone Esc is told from the
// start of a key sequence by the bytes that follow it within kEscapeWaitMs.
void ReadKeys(bool readable) {
  if (readable) ReadInput();
  TermKeyKey key{};
  TermKeyResult result;
  while ((result = termkey_getkey(terminal.keys, &key)) == TERMKEY_RES_KEY) {
    DeliverKey(key);
    key = TermKeyKey{};
  }
  if (result != TERMKEY_RES_AGAIN && terminal.inputFilter.pending.empty()) {
    terminal.escapeDeadlineUs = 0;
    return;
  }
  int64_t now = RealTimeUs();
  if (terminal.escapeDeadlineUs == 0) {
    terminal.escapeDeadlineUs = now + kEscapeWaitMs * 1000;
  } else if (now >= terminal.escapeDeadlineUs) {
    std::string held;
    FlushTerminalInput(terminal.inputFilter, held);
    PushInput(held);
    std::vector<TermKeyKey> forced;
    ForceKeys(terminal.keys, forced);
    for (const TermKeyKey& each : forced) DeliverKey(each);
    terminal.escapeDeadlineUs = 0;
  }
}

/*** pacing ***/

// Takes the keys and signals that arrive while it sleeps what is left of
// the frame's plan; looks for them at least once. A key ends the sleep
// (KeyArrived).
void WaitOnPlan() {
  for (bool looked = false;; looked = true) {
    HandleSignals();
    const int64_t now = RealTimeUs();
    const std::optional<int64_t> left = SleepLeftUs(now);
    if (looked && !left) return;
    const int64_t timeoutUs = TerminalWaitUs(
        left, terminal.escapeDeadlineUs != 0 ? std::optional(terminal.escapeDeadlineUs - now)
                                             : std::nullopt);
    pollfd fds[3] = {{kInput, POLLIN, 0}, {SignalFd(), POLLIN, 0}, {kOutput, POLLOUT, 0}};
    timespec timeout{static_cast<time_t>(timeoutUs / 1'000'000),
                     static_cast<long>(timeoutUs % 1'000'000 * 1000)};
    int ready = ppoll(fds, Unsent(terminal.output) ? 3 : 2, &timeout, nullptr);
    if (ready > 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) Flush(terminal.output);
    ReadKeys(ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0);
    NoteEndKey();
  }
}

// The changes and tones of a plan, for the next frame that is sent.
void TakePlan(const FramePlan& plan) {
  pc::ScreenChanges& unshown = terminal.unshown;
  const pc::ScreenChanges& c = plan.changes;
  unshown = {unshown.text || c.text,
             unshown.font || c.font,
             unshown.colours || c.colours,
             unshown.cursor || c.cursor,
             unshown.cursorPhase || c.cursorPhase,
             unshown.blinkPhase || c.blinkPhase,
             unshown.refresh || c.refresh,
             unshown.whole || c.whole};
  terminal.bellsOwed += plan.tones.size();
}

// What the terminal holds back of the plans so far: a frame not yet sent
// (the last on its way), colours not yet due, bells not yet rung.
bool Owed() {
  return terminal.unshown.Any() || terminal.coloursPending || terminal.bellsOwed > 0;
}

/*** what the terminal confirms ***/

// Sends `questions` and reads the answers until the device attributes come
// (or kAnswerMs pass).
Answers Ask(const std::string& questions) {
  WriteAll(questions);
  std::string answer;
  Answers answers{};
  const int64_t deadline = RealTimeUs() + kAnswerMs * 1000;
  for (int64_t now; !answers.ended && (now = RealTimeUs()) < deadline;) {
    pollfd in{kInput, POLLIN, 0};
    const int ready = poll(&in, 1, static_cast<int>((deadline - now) / 1000) + 1);
    if (ready < 0 && errno == EINTR) continue;  // a signal: taken once the answers are in
    if (ready <= 0) break;
    char buffer[512];
    const ssize_t got = read(kInput, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    answer.append(buffer, static_cast<size_t>(got));
    answers = Answers{};
    ReadAnswers(answer, answers);
  }
  return answers;
}

// A round of the start's questions, asked at `askedUs`, was given up before
// its last answer came, though some came: the rest are on their way. (A
// terminal that answers nothing is owed nothing.)
void OweAttributes(int64_t askedUs) {
  ++terminal.attributesOwed;
  terminal.attributesAskedUs = askedUs;
}

// What the terminal takes beyond what every terminal under its name does:
// REP where it repeated a character; its palette set where an entry set was
// read back as set (the Linux console's always is), after its 16 entries
// were read to be put back at the end.
void ProbeTerminal() {
  const bool linux = terminal.type.linuxConsole;
  terminal.output.probeAskedUs = RealTimeUs();  // for an answer after it gave up
  const Answers first = Ask(FirstQuestions(!linux));
  terminal.answersAttributes = first.ended;
  if (!first.ended && SomeAnswered(first)) OweAttributes(terminal.output.probeAskedUs);
  terminal.style.repeat = RepeatsConfirmed(first);
  terminal.output.answersStatus = first.statusReported;
  terminal.style.palette = linux ? Palette::kLinux : Palette::kNone;
  terminal.paletteRead = !linux && std::all_of(first.read, first.read + kPaletteEntries,
                                               [](bool read) { return read; });
  if (!terminal.paletteRead) return;
  std::copy_n(first.colour, kPaletteEntries, terminal.savedPalette);
  Colour test;
  const int64_t secondAskedUs = RealTimeUs();
  const Answers second = Ask(SetQuestion(terminal.savedPalette[kTestEntry], test));
  if (!second.ended && SomeAnswered(second)) OweAttributes(secondAskedUs);
  WriteAll(PaletteSet(kTestEntry, terminal.savedPalette[kTestEntry]));
  if (SetConfirmed(second, test)) terminal.style.palette = Palette::kOsc4;
}

/*** the host ***/

// True when the PC shows its cursor at this frame start where it did not
// stand at the last.
bool CursorCame() {
  const bool shown = pc::CursorShown();
  const PcCursor now{shown, shown ? pc::adapter.cursorRow : 0,
                     shown ? pc::adapter.cursorColumn : 0};
  const bool came = shown && now != terminal.frameCursor;
  terminal.frameCursor = now;
  return came;
}

struct TerminalHost final : pc::Host {
  void Start() override {
    EnterTerminal();
    ProbeTerminal();
    if (terminal.style.palette != Palette::kNone) {
      terminal.style.colours = ColourDepth::k16;
      PrepareCrashBytes();
    }
    ReadSize();  // the trial of REP erased a line of what was shown
    // The keys typed while the document was read, as the first typed.
    TakeInput(std::exchange(typedAhead, {}));
  }
  // The frame's plan says what changed and how long to sleep before it is
  // shown (hosts/shared/real_time_frame.h); what the terminal holds back is
  // owed, so the frames after it are shown at their time too. A frame that
  // the plan runs on through (a still burst) shows and waits for nothing.
  void Frame() override {
    HandleSignals();
    const bool cursorCame = CursorCame();
    const FramePlan plan = PlanFrame(Owed());
    if (plan.dark) {  // nothing to show yet: keys are taken without a wait
      pollfd in{kInput, POLLIN, 0};
      ReadKeys(poll(&in, 1, 0) > 0);
      return NoteEndKey();
    }
    TakePlan(plan);
    if (!plan.sleepUs && !Owed()) return;
    // A cursor that came at this frame start is shown from the next, if it
    // still stands there: the program brings it into view and parks it
    // again within a pass of its loop (the clock's digits, a page), and
    // shown here it would stay on the terminal for the whole sleep after.
    if (cursorCame && !terminal.cursorWaited) {
      terminal.cursorWaited = true;
      return;
    }
    terminal.cursorWaited = false;
    WaitOnPlan();
    Present();
  }
  // A long load runs without frames: a signal to end still ends the run,
  // and so do Esc and Ctrl-C, which the program would only see after it.
  void Busy() override {
    HandleSignals();
    pollfd in{kInput, POLLIN, 0};
    ReadKeys(poll(&in, 1, 0) > 0);
    if (pc::EndKeyWaiting()) throw pc::MachineStop{kEndKeyStatus};
  }
};

// What the program said that the alternate screen took away: its standard
// output, and the console's "^C" of a Ctrl-Break that ended it. On the
// normal screen now, where the terminal's modes turn \n into a line end.
void RepeatWhatWasSaid(bool ended) {
  const std::string& text = pc::dos.stdoutText;
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
  if (ended && terminal.breakPressed && !terminal.keepScreen &&
      !terminal.type.screenEnter.empty()) {
    if (!text.empty() && text.back() != '\n') std::fputc('\n', stdout);
    std::fputs("^C\n", stdout);
  }
  std::fflush(stdout);
}

}  // namespace

int RunTerminal(void (*program)(), pc::PowerConfig power, bool keepScreen) {
  if (isatty(kInput) == 0 || isatty(kOutput) == 0) {
    std::fprintf(stderr,
                 "vyx: the terminal host needs a terminal on standard input and output"
                 " (for scripted runs: --headless)\n");
    return kNoTerminalStatus;
  }
  Type type;
  if (std::string why; !UsableTerminalType(type, why)) {
    std::fprintf(stderr, "vyx: %s\n", why.c_str());
    return kNoTerminalStatus;
  }
  std::setlocale(LC_CTYPE, "");
  CloseLocaleCharset(terminal.charset);
  terminal = Terminal{};
  terminal.output.fd = kOutput;
  terminal.outputFlags = -1;
  terminal.type = type;
  terminal.keepScreen = keepScreen;
  terminal.style.colours = type.colours;
  terminal.style.erase = type.erase;
  terminal.style.scroll = type.scroll;
  terminal.style.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  terminal.inputFilter.utf8 = terminal.style.utf8;
  if (!terminal.style.utf8 && OpenLocaleCharset(terminal.charset, nl_langinfo(CODESET))) {
    terminal.style.charset = &terminal.charset;
  }
  if (tcgetattr(kInput, &terminal.original) != 0) {
    std::fprintf(stderr, "vyx: cannot read the terminal's modes: %s\n", std::strerror(errno));
    return kNoTerminalStatus;
  }
  terminal.keys =
      termkey_new(kInput, TERMKEY_FLAG_NOTERMIOS | TERMKEY_FLAG_NOSTART |
                              (terminal.style.utf8 ? TERMKEY_FLAG_UTF8 : TERMKEY_FLAG_RAW));
  if (terminal.keys == nullptr) {
    std::fprintf(stderr, "vyx: cannot read keys from this terminal\n");
    return kNoTerminalStatus;
  }
  termkey_set_waittime(terminal.keys, kEscapeWaitMs);
  termkey_set_canonflags(terminal.keys,
                         termkey_get_canonflags(terminal.keys) | TERMKEY_CANON_DELBS);
  PrepareCrashBytes();
  InstallSignals();
  static bool leaveRegistered = false;
  if (!leaveRegistered) leaveRegistered = std::atexit(LeaveTerminal) == 0;

  power.timeOfDayUs = LocalTimeOfDayUs();
  power.echoStdout = false;  // the terminal shows the PC; the text follows the restore
  TerminalHost host;
  PcRun run;
  std::exception_ptr failure;  // an error of the host's own, passed on once the terminal is back
  try {
    run = RunRealTimePc(host, power, program, kTakenSignals);
    if (run.exitCode) {  // the screen as the program left it
      TakePlan(FinalPlan());
      ShowLastFrame();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  LeaveTerminal();
  RemoveSignals();
  termkey_destroy(terminal.keys);
  terminal.keys = nullptr;
  CloseLocaleCharset(terminal.charset);
  if (failure) std::rethrow_exception(failure);
  RepeatWhatWasSaid(run.exitCode.has_value());
  return run.status;
}

}  // namespace hosts::terminal
