#include "hosts/terminal/terminal_presenting.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <string>

#include "hosts/terminal/terminal_host_state.h"
#include "hosts/terminal/terminal_output.h"
#include "hosts/terminal/terminal_screen.h"
#include "hosts/terminal/terminal_sequences.h"
#include "language/sentence.h"
#include "language/translation.h"
#include "pc/adapter.h"
#include "pc/keyboard.h"
#include "pc/machine_time.h"

namespace hosts::terminal {

namespace {

// A change of colours alone (a fade, the blink of a DAC entry) is shown at
// most every fourth frame: a fade then shows every fourth of its levels,
// which at a terminal's pace looks as smooth, for a quarter of the bytes.
constexpr int64_t kColourStepFrames = 4;
// On a terminal that reads slowly (its answers come late) a change of
// colours alone (a fade's step, a whole screen in direct colour) is shown
// only once the colours have settled for kSettledFrames, so that a fade
// does not fill it with steps that it shows seconds late, and the way out
// owes it no answer.
constexpr int64_t kSettledFrames = 8;

// Shown instead of the screen while the terminal is smaller than 80x25 (at
// 80x24: while no row of the screen may be left out).
void ShowSizeNotice() {
  if (terminal.noticeShown) return;
  terminal.noticeShown = true;
  terminal.state.known = false;
  std::string notice =
      language::Sentence(language::Tr("vyx needs a terminal of 80x25; this one is %dx%d."),
                         static_cast<int>(terminal.columns), static_cast<int>(terminal.rows));
  // Cut to the terminal's width, at a whole character of a translation.
  std::size_t cut = std::min<size_t>(notice.size(), static_cast<size_t>(terminal.columns));
  while (cut < notice.size() && cut > 0 && (static_cast<unsigned char>(notice[cut]) & 0xC0) == 0x80)
    --cut;
  notice.resize(cut);
  Send(terminal.output, std::string(kSyncBegin) + kHideCursor + kWholeScreenRegion + kClearAll +
                            kHome + notice + kSyncEnd);
  terminal.state.cursorVisible = false;
  terminal.state.pen.regionTop = terminal.state.pen.regionBottom = 0;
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

}  // namespace

// Writes all of `bytes`, waiting for the terminal as long as it takes: the
// few bytes of the start and the way out.
void WriteAll(const std::string& bytes) {
  SendAndWait(terminal.output, bytes);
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

// The PC's screen as it is now, and the bells owed, in one write.
// While the frame before is on its way none is made: the next is made once
// it has arrived, from the screen as it is then, so a slow terminal shows
// the latest screen and never a backlog of frames. After an end key, a
// terminal that is not known to keep up gets no screen but the last (the
// program's fade-out would reach it seconds late, and hold its shell up).
void Present(bool last) {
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

}  // namespace hosts::terminal
