#include "hosts/terminal/terminal_host.h"

#include <langinfo.h>
#include <poll.h>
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

#include "hosts/shared/document_watch.h"
#include "hosts/shared/end_signals.h"
#include "hosts/shared/key_watch.h"
#include "hosts/shared/pacing.h"
#include "hosts/shared/real_time_frame.h"
#include "hosts/terminal/locale_charset.h"
#include "hosts/terminal/terminal_host_state.h"
#include "hosts/terminal/terminal_key_reading.h"
#include "hosts/terminal/terminal_modes.h"
#include "hosts/terminal/terminal_output.h"
#include "hosts/terminal/terminal_presenting.h"
#include "hosts/terminal/terminal_probe.h"
#include "hosts/terminal/terminal_screen.h"
#include "hosts/terminal/terminal_type.h"
#include "hosts/terminal/terminal_wait.h"
#include "language/sentence.h"
#include "language/translation.h"
#include "pc/adapter.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/machine_time.h"
#include "pc/power.h"
#include "pc/screen_changes.h"
#include "pc/speaker.h"

namespace hosts::terminal {

Terminal terminal;

namespace {

constexpr int kEndKeyStatus = 255;  // Esc or Ctrl-C during a load: the program's own end
constexpr int kAnswerMs = 300;      // a terminal that has not answered by then will not
// Beside the end signals, what the host takes itself: Ctrl-Z, the return
// from it, a new size.
constexpr int kTakenSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

/*** signals ***/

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

/*** pacing ***/

// Takes the keys, signals and saves of a watched document that arrive
// while it sleeps what is left of the frame's plan; looks for them at
// least once. A key or a new text ends the sleep (KeyArrived).
void WaitOnPlan() {
  for (bool looked = false;; looked = true) {
    HandleSignals();
    const int64_t now = RealTimeUs();
    const std::optional<int64_t> left = SleepLeftUs(now);
    if (looked && !left) return;
    const int64_t timeoutUs = TerminalWaitUs(
        left, terminal.escapeDeadlineUs != 0 ? std::optional(terminal.escapeDeadlineUs - now)
                                             : std::nullopt);
    pollfd fds[4] = {{kInput, POLLIN, 0},
                     {SignalFd(), POLLIN, 0},
                     {DocumentWatchFd(), POLLIN, 0},
                     {kOutput, POLLOUT, 0}};
    timespec timeout{static_cast<time_t>(timeoutUs / 1'000'000),
                     static_cast<long>(timeoutUs % 1'000'000 * 1000)};
    int ready = ppoll(fds, Unsent(terminal.output) ? 4 : 3, &timeout, nullptr);
    if (ready > 0 && (fds[3].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) Flush(terminal.output);
    ReadKeys(ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0);
    NoteEndKey();
    if (ready > 0 && fds[2].revents != 0) TakeDocumentSave();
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

// The locale's characters: UTF-8, or its own set where iconv has it.
void TakeLocale() {
  terminal.style.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  terminal.inputFilter.utf8 = terminal.style.utf8;
  if (!terminal.style.utf8 && OpenLocaleCharset(terminal.charset, nl_langinfo(CODESET))) {
    terminal.style.charset = &terminal.charset;
  }
}

// The terminal's modes, to be given back, and the key decoder; false (with
// a message) when either cannot be had.
bool OpenKeys() {
  if (tcgetattr(kInput, &terminal.original) != 0) {
    std::fprintf(stderr, language::Tr("vyx: cannot read the terminal's modes: %s\n"),
                 std::strerror(errno));
    return false;
  }
  terminal.keys =
      termkey_new(kInput, TERMKEY_FLAG_NOTERMIOS | TERMKEY_FLAG_NOSTART |
                              (terminal.style.utf8 ? TERMKEY_FLAG_UTF8 : TERMKEY_FLAG_RAW));
  if (terminal.keys == nullptr) {
    std::fputs(language::Tr("vyx: cannot read keys from this terminal\n"), stderr);
    return false;
  }
  termkey_set_waittime(terminal.keys, kEscapeWaitMs);
  termkey_set_canonflags(terminal.keys,
                         termkey_get_canonflags(terminal.keys) | TERMKEY_CANON_DELBS);
  return true;
}

// The terminal given back, and what the run held of it let go.
void CloseTerminal() {
  LeaveTerminal();
  RemoveSignals();
  termkey_destroy(terminal.keys);
  terminal.keys = nullptr;
  CloseLocaleCharset(terminal.charset);
}

}  // namespace

int RunTerminal(void (*program)(), pc::PowerConfig power, bool keepScreen) {
  if (isatty(kInput) == 0 || isatty(kOutput) == 0) {
    std::fputs(language::Tr("vyx: the terminal host needs a terminal on standard input and output"
                            " (for scripted runs: --headless)\n"),
               stderr);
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
  TakeLocale();
  if (!OpenKeys()) return kNoTerminalStatus;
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
  CloseTerminal();
  if (failure) std::rethrow_exception(failure);
  RepeatWhatWasSaid(run.exitCode.has_value());
  return run.status;
}

}  // namespace hosts::terminal
